/*
 * Turns a failed job's recorded failure into a call on the diagnoser, chosen first by the step
 * that failed and then by the most specific fact recorded about it.
 */
#include "download/JobDiagnosis.h"

#include "diagnosis/FailureClassifier.h"
#include "diagnosis/FailureDiagnoser.h"
#include "download/DownloadJob.h"

bool diagnoseJobFailure(FailureDiagnoser &diagnoser, const DownloadJob &job, const QString &formatSelection)
{
    const JobFailure &failure = job.failure();
    switch (failure.source) {
    case FailureSource::Extractor:
        // A recorded signal wins over the tool's output, so an extractor ended from outside is not
        // run again.
        if (failure.signal != 0)
            diagnoser.diagnoseKnown(diagnoseKilledTool(FailureCause::ExtractorKilled, failure.signal));
        else
            diagnoser.diagnoseExtractorRun(job.failureOutput(), job.places().watchAddress, formatSelection,
                                           job.extractorExitCode());
        return true;
    case FailureSource::Converter:
        // The stall is checked before the signal, because ending a stalled converter is the job's
        // own act. The stall limit in seconds goes with the cause.
        if (failure.stalled)
            diagnoser.diagnoseKnown({FailureCause::ConverterStalled, QString::number(job.converterStallSeconds)});
        else if (failure.signal != 0)
            diagnoser.diagnoseKnown(diagnoseKilledTool(FailureCause::ConverterKilled, failure.signal));
        else
            diagnoser.diagnoseConverterRun(job.failureOutput());
        return true;
    case FailureSource::Placement:
        diagnoser.diagnoseKnown(diagnosePlacementFailure(failure.systemReason));
        return true;
    case FailureSource::Transfer:
    case FailureSource::None:
        break;
    }
    return false;
}
