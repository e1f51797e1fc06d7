#pragma once

#include "options/DownloadOptions.h"
#include "settings/LanguageFiles.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The download options window: the browser to sign in through (None or a detected profile),
// the subtitle languages and whether they go into the file, and the speed limit. Every control
// has a mnemonic; OK confirms, Escape cancels. It only shows and collects the choice.
class TFrmDownloadOptions : public QDialog {
    Q_OBJECT
public:
    // profiles: what detection found; current: the stored options.
    TFrmDownloadOptions(const LanguageTexts &texts, const QList<BrowserProfile> &profiles,
                        const DownloadOptions &current, QWidget *parent = nullptr);

    // The options as the controls show them.
    DownloadOptions chosen() const;

    // OK with valid values: the owner stores them; the window then closes.
    std::function<void(const DownloadOptions &options)> OnConfirmed;

    void BtnAceptarClick();

    QLabel *LblSignIn = nullptr;
    QComboBox *CmbSignIn = nullptr;
    QLabel *LblSignInNote = nullptr;
    QLabel *LblSubtitles = nullptr;
    QLineEdit *EdtSubtitles = nullptr;
    QLabel *LblSubtitlesInvalid = nullptr;
    QCheckBox *ChkEmbed = nullptr;
    QLabel *LblSpeedLimit = nullptr;
    QSpinBox *SpnSpeedLimit = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

private:
    QList<BrowserProfile> profiles_;
};
