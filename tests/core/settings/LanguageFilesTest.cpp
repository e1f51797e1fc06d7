/*
 * Checks the placeholder templates, the shipped language files, and how language files are listed,
 * chosen and read. formatTemplate fills "%s" and "%N:s" from a list of arguments, and
 * templateArgumentCount gives the count each key's template must match. listLanguageFiles and
 * findLanguageFile work on display names taken from each file. LanguageTexts loads a file and
 * looks up texts by key.
 */
#include "settings/LanguageFiles.h"

#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// "%s" takes the next argument in turn, and "%N:s" takes argument N and moves the turn to N+1, so
// "%0:s%s" gives "AB". "%%" gives one "%". An index past the end, such as 7 with three arguments,
// gives an empty string. An index too long to read, or a letter other than s, leaves the text as
// it is.
TEST(TextTemplate, Placeholders)
{
    const QStringList args{u"A"_qs, u"B"_qs, u"C"_qs};
    const struct {
        QString text;
        QString result;
    } cases[] = {
        {u"%s and %s"_qs, u"A and B"_qs},
        {u"%1:s %0:s %1:s"_qs, u"B A B"_qs},
        {u"%0:s%s"_qs, u"AB"_qs},       // the next "%s" follows an indexed one
        {u"100%% of %s"_qs, u"100% of A"_qs},
        {u"%s %s %s %s"_qs, u"A B C "_qs}, // a missing argument is empty
        {u"%7:s|"_qs, u"|"_qs},
        {u"%d %"_qs, u"%d %"_qs},         // anything else stays as it is
        {u"%99999999999:s"_qs, u"%99999999999:s"_qs},
        {u"%1:x"_qs, u"%1:x"_qs},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatTemplate(c.text, args), c.result) << qPrintable(c.text);
    EXPECT_EQ(formatTemplate(u"%s"_qs, {}), QString());
    // Three placeholders, taking arguments 0, 1 and 2; an escaped "%%" counts as none.
    EXPECT_EQ(templateArgumentCount(u"%0:s%1:s %s"_qs), 3);
    EXPECT_EQ(templateArgumentCount(u"plain 100%%"_qs), 0);
}

// The shipped files hold every key the program reads, with templates that fit their callers.
TEST(ShippedLanguages, CompleteAndFittingTheirCallers)
{
    // VELLORA_APP_DIR is set by the build, so the test reads the files the program ships, not
    // copies.
    const QString folder = QStringLiteral(VELLORA_APP_DIR "/Languages/");
    const QStringList compared = {u"BtnCancelar_Caption"_qs, u"BtnCancelar_Caption2"_qs, u"BtnCerrar_Caption"_qs,
                                  u"BtnOpen_Caption"_qs, u"BtnOpen_Caption2"_qs, u"BtnOpen_Caption3"_qs};
    for (const QString &file : {u"English.txt"_qs, u"Spanish.txt"_qs}) {
        SCOPED_TRACE(qPrintable(file));
        const QByteArray bytes = readFile(folder + file);
        ASSERT_FALSE(bytes.isEmpty());
        LanguageTexts texts;
        ASSERT_TRUE(texts.load(folder + file));
        for (const LanguageKey &key : languageKeys()) {
            // The key must start a line in the raw bytes. Its text must not be empty and must have
            // as many placeholders as the key's declared argument count.
            EXPECT_TRUE(bytes.contains('\n' + key.name.toUtf8() + '=')) << qPrintable(key.name);
            EXPECT_FALSE(texts.text(key.name).isEmpty()) << qPrintable(key.name);
            EXPECT_EQ(templateArgumentCount(texts.text(key.name)), key.arguments) << qPrintable(key.name);
        }
        // A QSet keeps one copy of equal texts, so a matching size means the six button captions
        // all differ.
        QSet<QString> captions;
        for (const QString &key : compared)
            captions.insert(texts.text(key));
        EXPECT_EQ(captions.size(), compared.size());
    }
    EXPECT_EQ(languageDisplayName(folder + u"English.txt"_qs), u"English (English)"_qs);
    EXPECT_EQ(languageDisplayName(folder + u"Spanish.txt"_qs), u"Español (Spanish)"_qs);
}

// Only .txt files are listed, hidden ones included. A file without NombreIdioma is listed with an
// empty name, and two files with the same name are both listed.
TEST(LanguageFiles, ListingAndExactChoice)
{
    TestFolders world;
    const QString folder = world.folders().languagesFolder;
    writeFile(folder + u"a.txt"_qs, "[OpcionesIdioma]\nNombreIdioma=Deutsch\n[Textos]\nBtnCerrar_Caption=Schließen\n");
    writeFile(folder + u"b.txt"_qs, "[OpcionesIdioma]\nNombreIdioma=Deutsch\n[Textos]\nBtnCerrar_Caption=Zu\n");
    writeFile(folder + u"c.txt"_qs, "[OpcionesIdioma]\nNombreIdioma=english (english)\n");
    writeFile(folder + u"d.txt"_qs, "[Textos]\nBtnCerrar_Caption=no name\n");
    writeFile(folder + u".e.txt"_qs, "[OpcionesIdioma]\nNombreIdioma=Hidden\n");
    writeFile(folder + u"notes.md"_qs, "[OpcionesIdioma]\nNombreIdioma=Markdown\n");

    const QList<LanguageFileInfo> files = listLanguageFiles(folder);
    QStringList names;
    for (const LanguageFileInfo &file : files)
        names << file.displayName;
    names.sort();
    EXPECT_EQ(names, (QStringList{QString(), u"Deutsch"_qs, u"Deutsch"_qs, u"english (english)"_qs}));

    QString firstDeutsch;
    for (const LanguageFileInfo &file : files) {
        if (firstDeutsch.isEmpty() && file.displayName == u"Deutsch"_qs)
            firstDeutsch = file.path;
    }
    // Matching is exact in letter case, and an empty name finds nothing even though d.txt has
    // none.
    EXPECT_EQ(findLanguageFile(folder, u"Deutsch"_qs), firstDeutsch); // the first listed of two
    EXPECT_TRUE(findLanguageFile(folder, u"English (English)"_qs).isEmpty()); // exact letter case
    EXPECT_EQ(findLanguageFile(folder, u"Hidden"_qs), folder + u".e.txt"_qs);  // hidden files apply
    EXPECT_TRUE(findLanguageFile(folder, QString()).isEmpty());
}

// A key missing from the file gives an empty text, and format on it stays empty even when given an
// argument.
TEST(LanguageFiles, MissingKeysAreEmpty)
{
    TestFolders world;
    const QString path = world.root() + u"only-name.txt"_qs;
    writeFile(path, "[OpcionesIdioma]\nNombreIdioma=Minimal\n");
    LanguageTexts texts;
    ASSERT_TRUE(texts.load(path));
    EXPECT_EQ(texts.text(u"FrmVellora_MnuArchivo_Caption"_qs), QString());
    EXPECT_EQ(texts.format(u"FrmAbout_Caption"_qs, {u"Vellora"_qs}), QString());
}

// The section name and key names are matched whatever their letter case; for a repeated key, the
// first line counts.
TEST(LanguageFiles, TextsAreFoundWhateverTheirLetterCaseAndTheFirstOfARepeatedNameCounts)
{
    TestFolders world;
    const QString path = world.root() + u"cases.txt"_qs;
    writeFile(path, "[OpcionesIdioma]\nNombreIdioma=Cases\n"
                    "[textos]\n"
                    "frmvellora_mnuarchivo_caption=File in lower case\n"
                    "FrmAbout_Caption=first\n"
                    "FRMABOUT_CAPTION=second\n");
    LanguageTexts texts;
    ASSERT_TRUE(texts.load(path));
    EXPECT_EQ(texts.text(u"FrmVellora_MnuArchivo_Caption"_qs), u"File in lower case"_qs);
    EXPECT_EQ(texts.text(u"FrmAbout_Caption"_qs), u"first"_qs);
}

} // namespace
