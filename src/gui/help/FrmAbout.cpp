/*
 * Builds a fixed-size modal About dialog by hand: a picture, the product name in a larger bold
 * font, the version, a notice line and the web address, plus a hidden read-only credits memo and
 * an OK button. The dialog filters events for three of its labels itself. The picture and the
 * address open web pages, and the notice swaps the labels for the credits. The credits memo is cut
 * to a whole number of text lines after Qt has laid it out, so its lower edge never shows half a
 * line.
 */
#include "help/FrmAbout.h"

#include "help/HelpLinks.h"
#include "platform/Shell.h"
#include "settings/LanguageKeys.h"
#include "settings/ProductInfo.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The height the credits may take above the OK button.
constexpr int kMemoRoom = 98;

// Every '&' is removed, so a menu caption such as "&Web" becomes "Web" for use as a tooltip.
QString withoutMnemonics(QString caption)
{
    return caption.remove(u'&');
}

// Only the object name and the geometry are set here; each caller adds the rest.
QLabel *namedLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

TFrmAbout::TFrmAbout(const LanguageTexts &texts, const SiteAddresses &sites, const AboutFacts &facts, QWidget *parent)
    : QDialog(parent), sites_(sites)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(texts.format(Key::FrmAbout_Caption, {facts.productName}));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // The size is fixed in both directions.
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    Image1 = namedLabel(this, "Image1", QRect(16, 16, 64, 64));
    Image1->setPixmap(facts.picture);
    Image1->setCursor(Qt::PointingHandCursor);
    // The tooltip reuses a menu caption, so its mnemonic marker has to go.
    Image1->setToolTip(withoutMnemonics(texts.text(Key::FrmVellora_MnuFacebookWeb_Caption)));

    Label1 = namedLabel(this, "Label1", QRect(96, 12, 215, 28));
    QFont nameFont = Label1->font();
    nameFont.setBold(true);
    // The name is shown at 1.5 times the default point size.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    Label1->setFont(nameFont);
    Label1->setText(facts.productName);

    Label2 = namedLabel(this, "Label2", QRect(96, 42, 215, 18));
    Label2->setText(texts.format(Key::FrmAbout_Label2_Caption, {facts.version}));

    Label3 = namedLabel(this, "Label3", QRect(96, 60, 215, 18));
    Label3->setText(QStringLiteral("\u00A9 %1 Quenfield \u00B7 %2").arg(facts.year, ProductInfo::kLicence));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setToolTip(texts.text(Key::FrmAbout_BtnCreditos_Caption));

    Label4 = namedLabel(this, "Label4", QRect(96, 78, 215, 18));
    Label4->setText(webSiteForDisplay(sites_));
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setToolTip(withoutMnemonics(texts.text(Key::FrmVellora_MnuSitioOficial_Caption)));
    QPalette addressColours = Label4->palette();
    addressColours.setColor(QPalette::WindowText, QColor(0, 64, 128));
    Label4->setPalette(addressColours);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The memo spans the width with 8-pixel margins, and with kMemoRoom at 98 its bottom sits at
    // 106, above the button at 111.
    Memo1->setGeometry(8, 8, kClientWidth - 16, kMemoRoom);
    Memo1->setReadOnly(true);
    // An always-shown scroll bar keeps the wrapping width the same whatever the length of the
    // text.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont creditsFont = Memo1->font();
    creditsFont.setItalic(true);
    creditsFont.setPointSizeF(creditsFont.pointSizeF() * 0.85);
    Memo1->setFont(creditsFont);
    QStringList credits = aboutCreditsLines(texts.text(Key::FrmAbout_Label5_Caption));
    // The tool versions and their heading are added only when at least one version was found.
    if (!facts.toolVersions.isEmpty())
        credits << texts.text(Key::FrmAbout_ToolsInUse) << facts.toolVersions;
    Memo1->setPlainText(credits.join(u'\n'));
    Memo1->hide();

    BtnAceptar = new QPushButton(texts.text(Key::BtnAceptar_Caption), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // The button is centred: (319 - 80) / 2 gives 119.
    BtnAceptar->setGeometry((kClientWidth - 80) / 2, 111, 80, 26);
    BtnAceptar->setDefault(true);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);

    for (QLabel *label : {Image1, Label3, Label4})
        label->installEventFilter(this);
}

void TFrmAbout::showCredits()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{Image1, Label1, Label2, Label3, Label4})
        widget->hide();
    Memo1->show();
    Memo1->moveCursor(QTextCursor::Start);
    // As many whole lines as fit above the button, so that none shows cut in half; the lines
    // are measured once the memo has laid them out.
    QTimer::singleShot(0, Memo1, [memo = Memo1] {
        const int frame = 2 * memo->frameWidth() + int(memo->document()->documentMargin());
        const int firstTop = memo->cursorRect().top();
        memo->moveCursor(QTextCursor::Down);
        // Line height is the cursor's drop after one move down; text with a single line gives 0,
        // and then no resize happens.
        const int lineHeight = memo->cursorRect().top() - firstTop;
        memo->moveCursor(QTextCursor::Start);
        if (lineHeight > 0)
            memo->resize(memo->width(), frame + (kMemoRoom - frame) / lineHeight * lineHeight);
    });
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The address underlines on hover. Returning false lets the label handle the event as well.
    if (watched == Label4 && (type == QEvent::Enter || type == QEvent::Leave)) {
        QFont font = Label4->font();
        font.setUnderline(type == QEvent::Enter);
        Label4->setFont(font);
        return false;
    }
    // Only left-button releases trigger an action; everything else goes to the default handling.
    if (type != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (watched == Image1)
        openWebAddress(sites_.fanPage);
    else if (watched == Label3)
        showCredits();
    else if (watched == Label4)
        openWebAddress(sites_.webSite);
    // The release is consumed whether or not one of the three labels was hit.
    return true;
}
