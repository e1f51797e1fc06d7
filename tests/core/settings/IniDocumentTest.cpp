/*
 * Checks that IniDocument::lookup, which may stop reading early, gives the same value as a whole
 * parse followed by value. The check covers every pairing of sample documents, section names and
 * setting names, including an absent section and an empty name. The documents cover a byte-order
 * mark, invalid UTF-8, repeated names and sections, lines without "=", an empty name, an empty
 * document and an unclosed section header.
 */
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

namespace {

// The early-stopping lookup must find exactly what the whole reading finds, whatever the
// document's shape.
TEST(IniDocument, ASingleLookupFindsWhatTheWholeReadingFinds)
{
    const QByteArray documents[] = {
        "stray=before any section\n"
        "  [ options ]  \n"
        "; a comment\n"
        "\n"
        "  name =  English (English)  \r\n"
        "NoEquals\r"
        "Key=a=b\n"
        "name=second of a repeated name\n"
        "[Other]\n"
        "Hidden=1\n"
        "[OPTIONS]\n"
        "Late=in a repeated section\n",
        "\xEF\xBB\xBF[Options]\r\nName=caf\xE9\r\n[Texts]\r\nName=text\r\n",
        "[Texts]\nName=first\n[Options]\n[Options]\nName=only in the skipped repeat\n",
        "[Options]\n=no name\nName\nName=after a name without value\n",
        "",
        "[Options",
    };
    // "name" appears twice in the first document and "Absent" nowhere, so both the first-wins rule
    // and the not-found case get tested.
    const QString names[] = {u"name"_qs, u"Key"_qs, u"NoEquals"_qs, u"stray"_qs, u"Hidden"_qs,
                             u"Late"_qs, u"Absent"_qs, QString()};
    for (const QByteArray &document : documents) {
        const IniDocument whole = IniDocument::parse(document);
        for (const QString &section : {u"options"_qs, u"Other"_qs, u"Texts"_qs, u"none"_qs}) {
            for (const QString &name : names) {
                EXPECT_EQ(IniDocument::lookup(document, section, name), whole.value(section, name))
                    << document.constData() << " / " << qPrintable(section) << " / " << qPrintable(name);
            }
        }
    }
}

} // namespace
