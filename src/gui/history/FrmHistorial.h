#pragma once

#include "history/HistoryClean.h"
#include "platform/AppFolders.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

// The clean dialog: every history entry as a ticked row; the ticked ones are removed, with their
// thumbnails, once the user presses Clean and confirms. Escape or Cancel changes nothing.
class TFrmHistorial : public QDialog {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    TFrmHistorial(const AppFolders &folders, const QString &currentVideoId, const TextLookup &text,
                  QWidget *parent = nullptr);

    static constexpr int kClientWidth = 450;
    static constexpr int kClientHeight = 260;

    // Fills the list with the whole history, repairing the file on the way.
    void LlenarLstHistorialTodos();

    // The rows as they stand, ticks included.
    QList<CleanRow> rows() const;

    QLabel *Label1 = nullptr;
    QListWidget *LstHistorial = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MnuChequearTodos = nullptr;
    QAction *MnuChequearNada = nullptr;
    QPushButton *BtnLimpiar = nullptr;
    QPushButton *BtnCancelar = nullptr;

private:
    void setAllChecked(bool checked);
    void updateCleanButton();
    void BtnLimpiarClick();

    AppFolders folders_;
    QString currentVideoId_;
    TextLookup text_;
};
