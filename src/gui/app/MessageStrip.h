#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct FrmVelloraUi;

// The strip that slides up from the bottom edge of the main window to show one short message:
// in by one pixel every 10 ms, shown for 4 seconds once it stands in place, out the same way.
// While the link box is disabled (an analysis runs) a message stays until something hides it.
class MessageStrip : public QObject {
    Q_OBJECT
public:
    enum Kind { Information = 1, Warning = 2 };

    explicit MessageStrip(const FrmVelloraUi &ui, QObject *parent = nullptr);

    // Kind 1 shows the information icon, any other value the warning icon.
    void show(const QString &text, int kind);
    // A failure's headline with its cause and its fix, each whole: on up to three lines when they
    // fit there, otherwise the headline with a "Details" link that shows the whole text. It stays
    // twice as long as a plain message.
    void showWithCause(const QString &headline, int kind, const QString &cause, const QString &fix);
    // Starts sliding the strip out when it is visible.
    void hide();
    // Puts the strip away at once, without sliding.
    void close();

    // The whole text behind the "Details" link; empty when the strip shows everything.
    const QString &details() const { return details_; }

    static constexpr int kMostLines = 3;

private:
    void slideIn();
    void showDetails();
    void setHeight(int height);
    void slideOut();
    int shownTop() const;

    const FrmVelloraUi &ui_;
    int plainDisplayMs_ = 0; // the display time to go back to after a message with a cause
    QString details_;

    static constexpr int kOneLineHeight = 18;
    static constexpr int kOneLineStripHeight = 25;
};
