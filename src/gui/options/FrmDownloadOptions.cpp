/*
 * Builds the download options dialog from the stored options and the detected browser profiles. On
 * OK it checks the subtitle list, then hands the choice to OnConfirmed and accepts. The sign-in
 * combo holds None at index 0 and profile i at index i + 1, an offset that chosen() undoes. The
 * invalid-list label stays hidden until OK meets a bad list, and any edit of the list hides it
 * again.
 */
#include "options/FrmDownloadOptions.h"

#include "settings/LanguageKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

TFrmDownloadOptions::TFrmDownloadOptions(const LanguageTexts &texts, const QList<BrowserProfile> &profiles,
                                         const DownloadOptions &current, QWidget *parent)
    : QDialog(parent), profiles_(profiles)
{
    setObjectName(QStringLiteral("FrmDownloadOptions"));
    setWindowTitle(texts.text(Key::FrmDownloadOptions_Caption));
    // Only a title and a close button are requested: the window gets no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    LblSignIn = new QLabel(texts.text(Key::FrmDownloadOptions_SignIn_Caption), this);
    CmbSignIn = new QComboBox(this);
    CmbSignIn->setObjectName(QStringLiteral("CmbSignIn"));
    CmbSignIn->addItem(texts.text(Key::FrmDownloadOptions_SignInNone));
    for (const BrowserProfile &profile : profiles_)
        CmbSignIn->addItem(profile.label());
    LblSignIn->setBuddy(CmbSignIn);
    // A stored profile that is no longer detected gives -1, and the combo falls back to None. A
    // stored profile found at index 2 selects combo row 3.
    const qsizetype signedIn = current.signIn ? profiles_.indexOf(*current.signIn) : -1;
    CmbSignIn->setCurrentIndex(signedIn >= 0 ? int(signedIn) + 1 : 0);
    LblSignInNote = new QLabel(texts.text(Key::FrmDownloadOptions_SignInNote), this);
    LblSignInNote->setWordWrap(true);

    LblSubtitles = new QLabel(texts.text(Key::FrmDownloadOptions_Subtitles_Caption), this);
    EdtSubtitles = new QLineEdit(current.subtitleLanguages, this);
    EdtSubtitles->setObjectName(QStringLiteral("EdtSubtitles"));
    // Only the characters of a language list can be typed; a list left half-written is caught on OK.
    EdtSubtitles->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_,-]*")), EdtSubtitles));
    LblSubtitles->setBuddy(EdtSubtitles);
    LblSubtitlesInvalid = new QLabel(texts.text(Key::FrmDownloadOptions_InvalidLanguages), this);
    LblSubtitlesInvalid->setStyleSheet(QStringLiteral("color: #b00000;"));
    LblSubtitlesInvalid->hide();
    ChkEmbed = new QCheckBox(texts.text(Key::FrmDownloadOptions_Embed_Caption), this);
    ChkEmbed->setObjectName(QStringLiteral("ChkEmbed"));
    ChkEmbed->setChecked(current.embedSubtitles);

    LblSpeedLimit = new QLabel(texts.text(Key::FrmDownloadOptions_SpeedLimit_Caption), this);
    SpnSpeedLimit = new QSpinBox(this);
    SpnSpeedLimit->setObjectName(QStringLiteral("SpnSpeedLimit"));
    // At 0 the spin box shows the None text in place of a number.
    SpnSpeedLimit->setRange(0, kMaxSpeedLimitKiB);
    SpnSpeedLimit->setSpecialValueText(texts.text(Key::FrmDownloadOptions_SignInNone));
    SpnSpeedLimit->setValue(current.speedLimitKiB);
    LblSpeedLimit->setBuddy(SpnSpeedLimit);

    auto *buttons = new QDialogButtonBox(this);
    BtnAceptar = buttons->addButton(texts.text(Key::BtnAceptar_Caption), QDialogButtonBox::AcceptRole);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = buttons->addButton(texts.text(Key::BtnCancelar_Caption), QDialogButtonBox::RejectRole);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    for (QWidget *widget : std::initializer_list<QWidget *>{LblSignIn, CmbSignIn, LblSignInNote, LblSubtitles,
                                                             EdtSubtitles, LblSubtitlesInvalid, ChkEmbed, LblSpeedLimit,
                                                             SpnSpeedLimit, buttons})
        layout->addWidget(widget);
    // SetFixedSize gives the dialog its layout's size hint and prevents resizing. The fixed width
    // on the wrapped note keeps its wrapping from setting the dialog's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LblSignInNote->setFixedWidth(420);

    // OK goes through BtnAceptarClick rather than through the button box's accept role, so invalid
    // input can keep the dialog open.
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmDownloadOptions::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(EdtSubtitles, &QLineEdit::textChanged, LblSubtitlesInvalid, &QWidget::hide);
    CmbSignIn->setFocus();
}

DownloadOptions TFrmDownloadOptions::chosen() const
{
    DownloadOptions options;
    // None gives -1 and leaves signIn unset. The range check also covers a combo row beyond the
    // stored profiles.
    const int index = CmbSignIn->currentIndex() - 1;
    if (index >= 0 && index < profiles_.size())
        options.signIn = profiles_.at(index);
    options.subtitleLanguages = EdtSubtitles->text();
    options.embedSubtitles = ChkEmbed->isChecked();
    options.speedLimitKiB = SpnSpeedLimit->value();
    return options;
}

void TFrmDownloadOptions::BtnAceptarClick()
{
    const DownloadOptions options = chosen();
    // An empty list is accepted without checking. Any other text, such as a half-written list the
    // validator lets through, must pass isValidSubtitleLanguages.
    if (!options.subtitleLanguages.isEmpty() && !isValidSubtitleLanguages(options.subtitleLanguages)) {
        LblSubtitlesInvalid->show();
        EdtSubtitles->setFocus();
        return;
    }
    // OnConfirmed runs before accept(), so the owner stores the options while the window still
    // exists.
    if (OnConfirmed)
        OnConfirmed(options);
    accept();
}
