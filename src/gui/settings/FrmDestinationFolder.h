#pragma once

#include "settings/ConfigFile.h"
#include "settings/DownloadFolderChoice.h"
#include "settings/LanguageFiles.h"

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The download folder dialog: shows the download folder in a path bar, picks another with the
// folder picker (left click), opens the shown one in the file browser (right or middle click),
// and on OK makes the shown folder the download folder, once it is sure files can be written
// there.
class TFrmDestinationFolder : public QDialog {
    Q_OBJECT
public:
    // downloadFolder ends with "/"; config is where the choice is stored.
    TFrmDestinationFolder(const LanguageTexts &texts, const QString &downloadFolder, ConfigFile config,
                          QWidget *parent = nullptr);

    static constexpr int kClientWidth = 425;
    static constexpr int kClientHeight = 127;

    // The folder in the path bar, without its final "/".
    QString shownFolder() const { return shownFolder_; }

    // Reports the new download folder (with its final "/") after OK stored it, before the
    // dialog closes; the owner retargets a running download there.
    std::function<void(const QString &folder)> OnConfirmed;

    // How OK tests that files can be written; tests put an unprivileged writer here.
    std::function<bool(const QString &folder)> FolderAcceptsFiles = folderAcceptsFiles;

    void BtnAceptarClick();

    QLabel *Label1 = nullptr;
    QFrame *PnlDestino = nullptr;
    QLabel *LblDestino = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFolder(const QString &folder);
    void pathBarPressed(Qt::MouseButton button);

    LanguageTexts texts_;
    ConfigFile config_;
    QString shownFolder_;
};
