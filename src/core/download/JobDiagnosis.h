#pragma once

#include <QString>

class DownloadJob;
class FailureDiagnoser;

// Hands a job that ended in error to the diagnoser by the step that failed: an extractor or a
// converter ended by a signal, a stalled converter and a failed placement are known at once;
// only an extractor that failed by itself is run again to hear more. formatSelection is what the
// extractor was asked for. Returns false for a direct download's failure, which the caller
// diagnoses from its getter, and for a job that did not fail.
bool diagnoseJobFailure(FailureDiagnoser &diagnoser, const DownloadJob &job, const QString &formatSelection);
