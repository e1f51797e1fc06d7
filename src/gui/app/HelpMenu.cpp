/*
 * Wires the Help menu's items to their actions. Link items build the address at each click from
 * the OS, the bitness and the user's language, and open it in the browser. The update check and
 * About dialogs open without blocking and delete themselves on close. OnDialogOpening and
 * OnDialogClosed bracket each dialog's life so that the owner can adjust the main window around
 * it.
 */
#include "app/HelpMenu.h"

#include "widgets/Pictures.h"
#include "settings/ProductInfo.h"
#include "help/FrmAbout.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "settings/LanguageKeys.h"
#include "update/FrmActualizador.h"

#include <QAction>
#include <QDialog>

// Is64Bit and UserLanguageName start with the system's own answers. They are plain members, so
// they can be replaced after construction.
HelpMenu::HelpMenu(QWidget *window, const FrmVelloraUi &ui, const AppEnvironment &environment,
                   const StoredTexts &texts)
    : QObject(window), Is64Bit(is64BitSystem), UserLanguageName(userLanguageName), window_(window), ui_(ui),
      environment_(environment), texts_(texts)
{
    // Pairs each link item with its page, and the loop gives each pair its own connection.
    const struct {
        QAction *item;
        HelpLink link;
    } links[] = {
        {ui_.MnuFirefox, HelpLink::Firefox},         {ui_.MnuW7SP1, HelpLink::ServicePack},
        {ui_.MnuKB2999226, HelpLink::KB2999226},     {ui_.MnuKB3126587, HelpLink::KB3126587},
        {ui_.MnuW7DLL, HelpLink::CorePathDll},       {ui_.MnuKLite, HelpLink::CodecPack},
        {ui_.MnuChrome, HelpLink::Browser},          {ui_.MnuReproductor, HelpLink::MediaPlayer},
        {ui_.MnuFacebookWeb, HelpLink::FanPage},     {ui_.MnuSitioOficial, HelpLink::WebSite},
    };
    for (const auto &entry : links)
        connect(entry.item, &QAction::triggered, this, [this, link = entry.link] { openLink(link); });
    connect(ui_.MnuContentNotSupported, &QAction::triggered, this, &HelpMenu::showContentNotSupported);
    connect(ui_.MnuCheckUpdates, &QAction::triggered, this, &HelpMenu::openUpdateCheck);
    connect(ui_.MnuAcercaDe, &QAction::triggered, this, &HelpMenu::openAbout);
}

void HelpMenu::openLink(HelpLink link)
{
    // Built anew at each click, so replaced Is64Bit or UserLanguageName functions are asked at
    // that moment.
    const HelpLinkContext context{environment_.os, Is64Bit(), UserLanguageName()};
    const QString address = helpLinkAddress(link, context, environment_.sites);
    // An empty address means there is no page for this context, and nothing opens.
    if (!address.isEmpty())
        openWebAddress(address);
}

void HelpMenu::showContentNotSupported()
{
    MessageBoxRequest note;
    note.caption = texts_.text(Key::MessageBox_Information_Caption);
    note.text = texts_.text(Key::MessageBox_ContentNotSupported_Text);
    note.icon = MessageIcon::Information;
    note.topmost = true;
    showMessageBox(window_, note);
}

void HelpMenu::opened(QDialog *dialog)
{
    // The dialog is deleted once it closes, so a pointer returned by the open methods is only
    // usable until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Fires whether the dialog is accepted or rejected. The hook is looked up at that time, so it
    // may be set after the dialog opened.
    connect(dialog, &QDialog::finished, this, [this] {
        if (OnDialogClosed)
            OnDialogClosed();
    });
    // open shows the dialog modal to its window without blocking, so the caller gets the pointer
    // back at once.
    dialog->open();
}

TFrmActualizador *HelpMenu::openUpdateCheck()
{
    // Called before the dialog exists, so popups can close before it appears.
    if (OnDialogOpening)
        OnDialogOpening();
    // The descriptor's web address, its local path and the running version in numeric form.
    const UpdateCheckSettings settings{updateDescriptorUrl(environment_.sites),
                                       updateDescriptorPath(environment_.folders),
                                       versionNumberOf(ProductInfo::kVersion)};
    auto *dialog = new TFrmActualizador(texts_.raw(), settings, ProductInfo::kName, ProductInfo::kYear, window_);
    opened(dialog);
    return dialog;
}

TFrmAbout *HelpMenu::openAbout()
{
    if (OnDialogOpening)
        OnDialogOpening();
    const AboutFacts facts{ProductInfo::kName, ProductInfo::kVersion, ProductInfo::kYear,
                           Pictures::applicationIcon().pixmap(64, 64), ToolVersions ? ToolVersions() : QStringList()};
    auto *dialog = new TFrmAbout(texts_.raw(), environment_.sites, facts, window_);
    opened(dialog);
    return dialog;
}
