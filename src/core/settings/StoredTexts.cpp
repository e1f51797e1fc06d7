/*
 * Wraps a language's texts with a second table of texts filled in at load time, which text()
 * prefers over the raw ones; format() bypasses that table.
 */
#include "settings/StoredTexts.h"

#include "settings/ProductInfo.h"
#include "settings/LanguageKeys.h"

bool StoredTexts::load(const QString &path)
{
    LanguageTexts loaded;
    // Loading into a local first keeps the current language whole when the new file cannot be
    // read.
    if (!loaded.load(path))
        return false;
    texts_ = loaded;
    // Cleared so that no text prepared for the previous language outlives it.
    prepared_.clear();
    const QString vlhist = QStringLiteral("(*.vlhist)|*.vlhist");
    prepared_.insert(Key::FrmVellora_SaveDialog1_Filter,
                     texts_.format(Key::FrmVellora_SaveDialog1_Filter, {ProductInfo::kName, vlhist}));
    prepared_.insert(Key::FrmVellora_OpenDialog1_Filter,
                     texts_.format(Key::FrmVellora_OpenDialog1_Filter, {ProductInfo::kName, vlhist}));
    prepared_.insert(Key::MessageBox_ContentNotSupported_Text,
                     texts_.format(Key::MessageBox_ContentNotSupported_Text,
                                   {ProductInfo::kName, QStringLiteral("\n\n"), QStringLiteral("\n"), QStringLiteral("\n")}));
    prepared_.insert(Key::FrmAbout_Caption, texts_.format(Key::FrmAbout_Caption, {ProductInfo::kName}));
    prepared_.insert(Key::FrmAbout_Label2_Caption, texts_.format(Key::FrmAbout_Label2_Caption, {ProductInfo::kVersion}));
    // These four take a single space as their only argument.
    for (const QString &spaced : {Key::Str_Descargando, Key::Str_DescargandoParteVideoPasoPal,
                                  Key::Str_DescargandoParteAudioPasoPal1, Key::Str_DescargandoParteAudioPasoPal2})
        prepared_.insert(spaced, texts_.format(spaced, {QStringLiteral(" ")}));
    return true;
}

QString StoredTexts::text(const QString &key) const
{
    const auto prepared = prepared_.constFind(key);
    return prepared != prepared_.constEnd() ? *prepared : texts_.text(key);
}
