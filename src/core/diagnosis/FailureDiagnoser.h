#pragma once

#include "diagnosis/FailureClassifier.h"
#include "diagnosis/FailureTexts.h"
#include "process/ToolCommands.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDosCommand;

// The first JavaScript runtime the extractor could use (deno, node) that lies on the given
// search path (PATH's form, folders separated by ':'); empty when there is none.
QString javaScriptRuntimeOnPath(const QString &searchPath);

// The extractor's version as its verbose output prints it ("2023.03.04"); empty when absent.
QString extractorVersionOf(const QString &output);

// The extractor's command line that repeats a failed run without doing anything, printing its
// warnings and its version: the same link and format selection, "--simulate" and "--verbose",
// and no "--no-warnings"; the extras' options directly before the link, and the runtime the
// extractor in use must be told of after it, as in the run that failed.
QString followUpCommandLine(const QString &extractorPath, const QString &link, const QString &formatSelection,
                            const ExtractorExtras &extras = {}, const ExtractorOptions &options = {});

// Diagnoses failed runs. When the extractor's error leaves the cause open (a missing format, an
// outdated extractor, a missing JavaScript runtime, or nothing known), the extractor runs once
// more with the follow-up command line to hear its warnings, for at most followUpLimitSeconds,
// after which it is killed with its process group. OnDiagnosed reports every diagnosis on the
// owner's thread, in order, never from inside the call that asked for it.
class FailureDiagnoser : public QObject {
    Q_OBJECT
public:
    explicit FailureDiagnoser(QObject *parent = nullptr);
    ~FailureDiagnoser() override;

    QString extractorPath;
    QString searchPath = qEnvironmentVariable("PATH");
    int followUpLimitSeconds = 20;
    // What the download options add to the follow-up run (the sign-in), and the browser signed
    // in with (its name; empty when none).
    ExtractorExtras extras;
    QString signedInBrowser;
    // How the command line suits the extractor in use.
    ExtractorOptions extractorOptions;

    std::function<void(const Diagnosis &diagnosis, const FixContext &context)> OnDiagnosed;

    // A failed extractor run: its output, and the link and format selection it was given
    // (empty for the format probe), and its exit status (-1 when unknown).
    void diagnoseExtractorRun(const QString &output, const QString &link, const QString &formatSelection,
                              int exitCode = -1);
    // A failed direct download: the getter's final HTTP status (0 when none) and error text.
    void diagnoseDirectDownload(int httpStatus, const QString &errorText);
    // A converter run that left no usable file.
    void diagnoseConverterRun(const QString &output);
    // A failure whose cause needs no tool output read: a tool ended by a signal, a stalled
    // converter, a failed placement. Only a failure of the extractor itself is run again.
    void diagnoseKnown(const Diagnosis &diagnosis);

    // Forgets a pending follow-up; its diagnosis is never reported.
    void cancel();
    bool isBusy() const { return followUp_ != nullptr; }

private:
    void report(const Diagnosis &diagnosis, const QString &extractorVersion);
    void followUpEnded();

    std::unique_ptr<TDosCommand> followUp_;
    QStringList followUpLines_;
    Diagnosis pending_;
};
