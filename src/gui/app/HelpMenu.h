#pragma once

#include "app/AppEnvironment.h"
#include "app/FrmVelloraUi.h"
#include "settings/StoredTexts.h"
#include "help/HelpLinks.h"

#include <QObject>

#include <functional>

class QDialog;
class TFrmAbout;
class TFrmActualizador;

// The Help menu's reactions: the link items open their pages in the browser, the not-supported
// item explains what cannot be downloaded, and the update check and the About box open as
// dialogs of the main window without waiting for them.
class HelpMenu : public QObject {
    Q_OBJECT
public:
    HelpMenu(QWidget *window, const FrmVelloraUi &ui, const AppEnvironment &environment, const StoredTexts &texts);

    // Asked at each click; tests put their own answers here.
    std::function<bool()> Is64Bit;
    std::function<QString()> UserLanguageName;
    // Before a dialog opens (the history drop-down goes) and after it has closed (the link box
    // takes the focus again).
    std::function<void()> OnDialogOpening;
    std::function<void()> OnDialogClosed;
    // The tools' versions for the About box's credits, as far as they are known.
    std::function<QStringList()> ToolVersions;

    TFrmActualizador *openUpdateCheck();
    TFrmAbout *openAbout();
    void showContentNotSupported();

private:
    void openLink(HelpLink link);
    void opened(QDialog *dialog);

    QWidget *window_;
    const FrmVelloraUi &ui_;
    const AppEnvironment &environment_;
    const StoredTexts &texts_;
};
