#include "diagnosis/FailureDiagnoser.h"

#include "process/DosCommand.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {

bool needsFollowUp(FailureCause cause, bool signedIn)
{
    // A signed-in run that still met a cause the sign-in should remove may have had cookies it
    // could not read: only the repeat's warnings tell.
    return (signedIn && signInMayFix(cause)) || cause == FailureCause::FormatGone || cause == FailureCause::Unknown
        || cause == FailureCause::ExtractorOutdated || cause == FailureCause::JsRuntimeMissing;
}

} // namespace

QString javaScriptRuntimeOnPath(const QString &searchPath)
{
    const QStringList folders = searchPath.split(u':', Qt::SkipEmptyParts);
    if (folders.isEmpty())
        return {};
    for (const QString &runtime : {QStringLiteral("deno"), QStringLiteral("node")}) {
        if (!QStandardPaths::findExecutable(runtime, folders).isEmpty())
            return runtime;
    }
    return {};
}

QString extractorVersionOf(const QString &output)
{
    static const QRegularExpression version(
        QStringLiteral("^\\[debug\\] (?:yt-dlp|youtube-dl) version (?:[\\w-]+@)?(\\S+)"),
        QRegularExpression::MultilineOption);
    return version.match(output).captured(1);
}

QString followUpCommandLine(const QString &extractorPath, const QString &link, const QString &formatSelection,
                            const ExtractorExtras &extras, const ExtractorOptions &options)
{
    QString commandLine = u'"' + extractorPath + u'"' + QStringLiteral(" --no-cache-dir")
        + (extras.checkCertificates ? QString() : QStringLiteral(" --no-check-certificates"))
        + QStringLiteral(" --no-playlist --simulate --verbose");
    if (!formatSelection.isEmpty())
        commandLine += QStringLiteral(" -f ") + formatSelection;
    return commandLine + u' ' + linkWithExtras(link, extras) + runtimeOption(options);
}

FailureDiagnoser::FailureDiagnoser(QObject *parent) : QObject(parent) {}

FailureDiagnoser::~FailureDiagnoser() = default;

void FailureDiagnoser::diagnoseExtractorRun(const QString &output, const QString &link, const QString &formatSelection,
                                            int exitCode)
{
    cancel();
    const Diagnosis diagnosis = diagnoseExtractorFailure(output, exitCode);
    if (!needsFollowUp(diagnosis.cause, !signedInBrowser.isEmpty()) || extractorPath.isEmpty() || link.isEmpty()) {
        report(diagnosis, {});
        return;
    }
    pending_ = diagnosis;
    followUpLines_.clear();
    followUp_ = std::make_unique<TDosCommand>();
    followUp_->CommandLine = followUpCommandLine(extractorPath, link, formatSelection, extras, extractorOptions);
    // The runner ends a run once more whole seconds than its limit have passed.
    followUp_->MaxTimeAfterBeginning = qMax(1, followUpLimitSeconds - 1);
    followUp_->OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
        if (type == otEntireLine)
            followUpLines_.append(line);
    };
    followUp_->OnTerminated = [this](TDosCommand *) {
        QMetaObject::invokeMethod(this, [this] { followUpEnded(); }, Qt::QueuedConnection);
    };
    // An extractor that cannot be started has nothing more to say; its end report follows.
    followUp_->OnExecuteError = [](TDosCommand *, const EDosCommand &, bool &handled) { handled = true; };
    try {
        followUp_->Execute();
    } catch (const EDosCommand &) {
        followUp_.reset();
        report(diagnosis, {});
    }
}

void FailureDiagnoser::diagnoseDirectDownload(int httpStatus, const QString &errorText)
{
    cancel();
    report(diagnoseFailure(errorText, httpStatus), {});
}

void FailureDiagnoser::diagnoseConverterRun(const QString &output)
{
    cancel();
    report(diagnoseConverterFailure(output), {});
}

void FailureDiagnoser::diagnoseKnown(const Diagnosis &diagnosis)
{
    cancel();
    report(diagnosis, {});
}

void FailureDiagnoser::cancel()
{
    followUp_.reset(); // stops the run and waits for its worker
    followUpLines_.clear();
}

void FailureDiagnoser::followUpEnded()
{
    if (!followUp_ || followUp_->IsRunning())
        return; // a newer request replaced this run, or its end report is still on its way
    followUp_.reset();
    const QString output = followUpLines_.join(u'\n');
    followUpLines_.clear();
    Diagnosis diagnosis = pending_;
    const Diagnosis repeated = diagnoseFailure(output);
    // The repeat may name what the first run's error left open; a cause it names over an
    // outdated extractor would rest on warnings alone, which never outweigh an error.
    if ((diagnosis.cause == FailureCause::FormatGone || diagnosis.cause == FailureCause::Unknown)
        && repeated.cause != FailureCause::Unknown)
        diagnosis.cause = repeated.cause;
    if (signInMayFix(diagnosis.cause) && !signedInBrowser.isEmpty() && cookiesWereUnreadable(output))
        diagnosis.cause = FailureCause::CookiesUnreadable;
    report(diagnosis, extractorVersionOf(output));
}

void FailureDiagnoser::report(const Diagnosis &diagnosis, const QString &extractorVersion)
{
    const FixContext context{extractorVersion, javaScriptRuntimeOnPath(searchPath), signedInBrowser};
    QMetaObject::invokeMethod(
        this,
        [this, diagnosis, context] {
            if (OnDiagnosed)
                OnDiagnosed(diagnosis, context);
        },
        Qt::QueuedConnection);
}
