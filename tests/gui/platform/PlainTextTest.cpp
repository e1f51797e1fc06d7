#include "platform/PlainText.h"

#include <QLabel>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// A title or a tool's words with markup in them, shown as the characters they are.
const QString kOutside = u" <img src=\"/usr/share/pixmaps/debian-logo.png\"><b>Fish</b> & Chips \n\n /home/me \n"_qs;

TEST(PlainText, LabelsShowMarkupAsWritten)
{
    QLabel label;
    showAsPlainText(&label);
    label.setText(kOutside);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), kOutside);
}

TEST(PlainText, ToolTipsAreEscapedAndKeepLinesAndBlanks)
{
    const QString tip = plainToolTip(kOutside);
    EXPECT_FALSE(tip.contains(u"<img"_qs));
    EXPECT_FALSE(tip.contains(u"<b>"_qs));
    EXPECT_TRUE(tip.contains(u"&lt;img"_qs));
    EXPECT_TRUE(Qt::mightBeRichText(tip)); // so that the escapes are read, not shown
    // The paragraph swallows only the final line break.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText(), kOutside.chopped(1));
    EXPECT_TRUE(plainToolTip(QString()).isEmpty());
}

} // namespace
