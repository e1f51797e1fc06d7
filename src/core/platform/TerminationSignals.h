#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the end of the user's session) into a call on the main
// thread, so the application ends through its normal close and clean-up.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    std::function<void()> OnTerminate;

private:
    QSocketNotifier *notifier_ = nullptr;
};
