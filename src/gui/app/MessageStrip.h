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
    // Starts sliding the strip out when it is visible.
    void hide();
    // Puts the strip away at once, without sliding.
    void close();

private:
    void slideIn();
    void slideOut();
    int shownTop() const;

    const FrmVelloraUi &ui_;
};
