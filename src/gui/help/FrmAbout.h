#pragma once

#include "settings/LanguageFiles.h"
#include "sources/SiteAddresses.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the About box says about the product.
struct AboutFacts {
    QString productName;
    QString version;
    QString year;
    QPixmap picture; // 64 x 64
    QStringList toolVersions; // the extractor's, the runtime's and the converter's, as found
};

// The About box: picture, name, version, a notice (copyright and licence) that reveals the
// credits, and the web site.
// The picture opens the fan page, the address the web site.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    TFrmAbout(const LanguageTexts &texts, const SiteAddresses &sites, const AboutFacts &facts, QWidget *parent = nullptr);

    static constexpr int kClientWidth = 319;
    static constexpr int kClientHeight = 145;

    // Shows the credits in the place of the picture and the four labels, until the box closes.
    void showCredits();

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BtnAceptar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SiteAddresses sites_;
};
