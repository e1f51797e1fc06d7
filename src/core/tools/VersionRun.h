#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class ConsoleCapture;

// How a run of "PROGRAM --version" ended.
struct VersionAnswer {
    bool ran = false;      // started and ended within the time allowed
    int exitCode = -1;
    QString output;        // standard output, trimmed
    QString failure;       // why it did not run or end, for the user
    QString firstLine() const { return output.section(u'\n', 0, 0).trimmed(); }
};

// Runs a program with --version (or other arguments) and reports what it printed, once, on the
// owner's thread. A program still running after TimeoutMs is ended with its process group.
class VersionRun : public QObject {
    Q_OBJECT
public:
    explicit VersionRun(QObject *parent = nullptr);
    ~VersionRun() override;

    int TimeoutMs = 30000;
    std::function<void(VersionRun *sender, const VersionAnswer &answer)> OnEnd;

    void Start(const QStringList &arguments);

private:
    void finish(const VersionAnswer &answer);

    std::unique_ptr<ConsoleCapture> run_;
    QTimer limit_;
};
