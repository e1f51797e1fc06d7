/*
 * Checks the About dialog offscreen: its size, texts, fonts and tooltips, the links opened by the
 * picture and the address, hover underlining, the credits view and closing. SetUp loads the
 * English texts, swaps the shell opener for one that records each URL, and builds the dialog from
 * fixed name, version, year and a plain filled picture. Tests then click or send events to the
 * dialog's widgets and read back what is visible or recorded.
 */
#include "help/FrmAbout.h"

#include "platform/Shell.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        // Any 64 by 64 picture will do; it is filled because a new QPixmap has undefined contents.
        QPixmap picture(64, 64);
        picture.fill(Qt::darkCyan);
        // Links are recorded as strings instead of being opened, so tests can compare them with
        // the SiteAddresses fields.
        setShellHandler([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        box = std::make_unique<TFrmAbout>(texts, sites, AboutFacts{QStringLiteral("Vellora"), QStringLiteral("20.1.1.119"),
                                                                   QStringLiteral("2025"), picture});
        box->show();
    }
    void TearDown() override { setShellHandler({}); }

    LanguageTexts texts;
    SiteAddresses sites;
    std::unique_ptr<TFrmAbout> box;
    QStringList opened;
};

TEST_F(AboutBox, ShowsNameVersionNoticeAndWebSite)
{
    EXPECT_EQ(box->size(), QSize(TFrmAbout::kClientWidth, TFrmAbout::kClientHeight));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Vellora"));
    EXPECT_EQ(box->Label1->text(), QStringLiteral("Vellora"));
    EXPECT_TRUE(box->Label1->font().bold());
    EXPECT_EQ(box->Label2->text(), QStringLiteral("Version 20.1.1.119"));
    // The notice is built from the year given in AboutFacts, and the next check requires it to fit
    // in the label's width without clipping.
    EXPECT_EQ(box->Label3->text(), QStringLiteral("\u00A9 2025 Quenfield \u00B7 GPL-3.0-or-later"));
    EXPECT_LE(box->Label3->fontMetrics().horizontalAdvance(box->Label3->text()), box->Label3->width());
    EXPECT_EQ(box->Label3->toolTip(), QStringLiteral("Show additional credits..."));
    EXPECT_EQ(box->Label4->text(), QStringLiteral("vellora.quenfield.com"));
    EXPECT_EQ(box->Label4->toolTip(), QStringLiteral("Visit Website"));
    EXPECT_EQ(box->Image1->toolTip(), QStringLiteral("Visit Fanpage"));
    EXPECT_EQ(box->BtnAceptar->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box->BtnAceptar->isDefault());
    EXPECT_FALSE(box->Memo1->isVisible());
}

TEST_F(AboutBox, ThePictureOpensTheFanPageAndTheAddressTheWebSite)
{
    QTest::mouseClick(box->Image1, Qt::LeftButton);
    QTest::mouseClick(box->Label4, Qt::LeftButton);
    // The order of recorded links follows the click order, and the dialog stays open after each
    // one.
    EXPECT_EQ(opened, (QStringList{sites.fanPage, sites.webSite}));
    EXPECT_TRUE(box->isVisible());
}

TEST_F(AboutBox, TheAddressIsUnderlinedWhileTheMouseIsOverIt)
{
    // Enter and Leave are sent straight to the label, so the hover check does not depend on a real
    // pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(box->Label4, &enter);
    EXPECT_TRUE(box->Label4->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(box->Label4, &leave);
    EXPECT_FALSE(box->Label4->font().underline());
}

TEST_F(AboutBox, TheNoticeRevealsTheCreditsInPlaceOfThePictureAndLabels)
{
    // Clicking the notice replaces the picture and all four labels with the read-only credits text
    // and opens no link.
    QTest::mouseClick(box->Label3, Qt::LeftButton);

    EXPECT_TRUE(box->Memo1->isVisible());
    for (QWidget *hidden : std::initializer_list<QWidget *>{box->Image1, box->Label1, box->Label2, box->Label3, box->Label4})
        EXPECT_FALSE(hidden->isVisible()) << qPrintable(hidden->objectName());
    EXPECT_TRUE(box->Memo1->isReadOnly());
    EXPECT_TRUE(box->Memo1->font().italic());
    const QStringList lines = box->Memo1->toPlainText().split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("Additional credits:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("-> The FFmpeg developers")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AboutBox, EscapeAndOkClose)
{
    // Escape closes the dialog; after it is shown again, OK closes it with the Accepted result.
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    box->show();
    box->BtnAceptar->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QDialog::Accepted);
}

} // namespace
