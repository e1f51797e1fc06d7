#pragma once

#include "settings/LanguageFiles.h"
#include "update/UpdateCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The update check dialog: every time it becomes the active window it checks the update
// server's descriptor in the background and then says whether a newer version exists, offering
// its download page when there is one.
class TFrmActualizador : public QDialog {
    Q_OBJECT
public:
    TFrmActualizador(const LanguageTexts &texts, const UpdateCheckSettings &settings, const QString &productName,
                     const QString &productYear, QWidget *parent = nullptr);
    ~TFrmActualizador() override;

    static constexpr int kClientWidth = 385;
    static constexpr int kClientHeight = 104;

    bool IsChecking() const { return check_->IsRunning(); }

    void FormActivate();
    void BtnDescargarClick();

    QLabel *LblEstado = nullptr;
    QPushButton *BtnDescargar = nullptr;
    QPushButton *BtnCerrar = nullptr;

protected:
    bool event(QEvent *event) override;

private:
    void checkFinished(const UpdateVerdict &verdict);

    LanguageTexts texts_;
    QString productName_;
    QString productYear_;
    QString downloadLink_; // the descriptor's, shown in the button's hint
    TUpdateCheck *check_ = nullptr;
};
