/*
 * Puts the current language's texts on the main window's menu entries, tooltips, placeholder and
 * labels. A table of action and key is applied in one loop, and the remaining controls are set one
 * by one, some through format with an argument filled in. The prerequisites sub-menu is then
 * handled by platform: on the Windows 7 family its visible entries get a running number in front
 * of the text just set, otherwise the sub-menu's own caption is replaced. It reads every pointer
 * in the ui struct, so FrmVelloraUi::setup must already have run.
 */
#include "app/FrmVelloraTexts.h"

#include "app/FrmVelloraUi.h"
#include "settings/ProductInfo.h"
#include "settings/StoredTexts.h"
#include "settings/LanguageKeys.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

void retranslateMainWindow(const FrmVelloraUi &ui, const StoredTexts &texts, bool windows7Family)
{
    // Each entry binds the key by reference, so the table holds no copies of the key strings. The
    // tray's Exit entry reuses the MnuSalir key, so both Exit entries always read alike.
    const struct {
        QAction *action;
        const QString &key;
    } menuTexts[] = {
        {ui.MnuArchivo->menuAction(), Key::FrmVellora_MnuArchivo_Caption},
        {ui.MnuSalir, Key::FrmVellora_MnuSalir_Caption},
        {ui.MnuOpciones->menuAction(), Key::FrmVellora_MnuOpciones_Caption},
        {ui.MnuIdioma->menuAction(), Key::FrmVellora_MnuIdioma_Caption},
        {ui.MnuDestFolder, Key::FrmVellora_MnuDestFolder_Caption},
        {ui.MnuDownloadOptions, Key::FrmVellora_MnuDownloadOptions_Caption},
        {ui.MnuHistorial->menuAction(), Key::FrmVellora_MnuHistorial_Caption},
        {ui.MnuLimpiarHistorial, Key::FrmVellora_MnuLimpiarHistorial_Caption},
        {ui.MnuRespaldarHistorial, Key::FrmVellora_MnuRespaldarHistorial_Caption},
        {ui.MnuImportarHistorial, Key::FrmVellora_MnuImportarHistorial_Caption},
        {ui.MnuTools, Key::FrmVellora_MnuTools_Caption},
        {ui.MnuSiempreVisible, Key::FrmVellora_MnuSiempreVisible_Caption},
        {ui.MnuRecordarPosicionVentana, Key::FrmVellora_MnuRecordarPosicionVentana_Caption},
        {ui.MnuMinimizar, Key::FrmVellora_MnuMinimizar_Caption},
        {ui.MnuAyuda->menuAction(), Key::FrmVellora_MnuAyuda_Caption},
        {ui.MnuPrereqs->menuAction(), Key::FrmVellora_MnuPrereqs_Caption},
        {ui.MnuFirefox, Key::FrmVellora_MnuFirefox_Caption},
        {ui.MnuCerts, Key::FrmVellora_MnuCerts_Caption},
        {ui.MnuW7SP1, Key::FrmVellora_MnuW7SP1_Caption},
        {ui.MnuKB2999226, Key::FrmVellora_MnuKB2999226_Caption},
        {ui.MnuKB3126587, Key::FrmVellora_MnuKB3126587_Caption},
        {ui.MnuW7DLL, Key::FrmVellora_MnuW7DLL_Caption},
        {ui.MnuKLite, Key::FrmVellora_MnuKLite_Caption},
        {ui.MnuChrome, Key::FrmVellora_MnuChrome_Caption},
        {ui.MnuReproductor, Key::FrmVellora_MnuReproductor_Caption},
        {ui.MnuContentNotSupported, Key::FrmVellora_MnuContentNotSupported_Caption},
        {ui.MnuFacebookWeb, Key::FrmVellora_MnuFacebookWeb_Caption},
        {ui.MnuSitioOficial, Key::FrmVellora_MnuSitioOficial_Caption},
        {ui.MnuCheckUpdates, Key::FrmVellora_MnuCheckUpdates_Caption},
        {ui.PopItemMostrarAplicacion, Key::FrmVellora_PopItemMostrarAplicacion_Caption},
        {ui.PopItemSalir, Key::FrmVellora_MnuSalir_Caption},
    };
    // setText replaces the whole text, so a later call for another language leaves nothing of the
    // earlier one. This also keeps the numbering below from stacking, because every prerequisite
    // entry is in the table and is reset here first.
    for (const auto &entry : menuTexts)
        entry.action->setText(texts.text(entry.key));
    ui.MnuAcercaDe->setText(texts.format(Key::FrmVellora_MnuAcercaDe_Caption, {ProductInfo::kName}));

    // The CR LF argument goes into the stored template, so the tooltip breaks into lines wherever
    // the template places it.
    ui.BtnAnalizar->setToolTip(texts.format(Key::FrmVellora_BtnAnalizar_Hint, {QStringLiteral("\r\n")}));
    ui.EdtEnlace->setPlaceholderText(texts.text(Key::FrmVellora_EdtEnlace_TextHint));
    ui.startHint->setText(texts.text(Key::FrmVellora_Label2_Caption));
    ui.demoLinkPicture->setToolTip(texts.text(Key::FrmVellora_Image1_Hint));
    ui.BtnOcultar->setToolTip(texts.text(Key::BtnOcultar_Hint));
    ui.BtnOcultar2->setToolTip(texts.text(Key::BtnOcultar_Hint));
    // LblDetalles shows rich text, so the translated word is HTML-escaped before it goes inside
    // the anchor. A click reports the href "details", not the visible text.
    ui.LblDetalles->setText(QStringLiteral("<a href=\"details\">") + texts.text(Key::MessagePanel_Details).toHtmlEscaped()
                            + QStringLiteral("</a>"));
    // Translations differ in length; adjustSize fits the label to the new text.
    ui.LblDetalles->adjustSize();
    ui.BtnHistorial->setToolTip(texts.text(Key::FrmVellora_BtnHistorialShow_Hint));

    if (windows7Family) {
        int number = 0;
        // Only visible entries that are not separators are counted, so hidden entries leave no
        // gap. For example, with two of the nine entries hidden, the seven shown read "1. " to "7.
        // " in menu order.
        for (QAction *item : ui.MnuPrereqs->actions()) {
            if (item->isVisible() && !item->isSeparator())
                item->setText(QStringLiteral("%1. ").arg(++number) + item->text());
        }
    } else {
        ui.MnuPrereqs->menuAction()->setText(texts.text(Key::FrmVellora_MnuPrereqs2_Caption));
    }
}
