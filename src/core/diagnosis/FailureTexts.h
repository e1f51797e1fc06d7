#pragma once

#include "diagnosis/FailureClassifier.h"

#include <QString>

#include <functional>

class LanguageTexts;

// What the fix line needs to know about this computer.
struct FixContext {
    QString extractorVersion;  // empty when unknown
    QString javaScriptRuntime; // a runtime found on PATH ("deno", "node"), empty when none
    QString signedInBrowser;   // the browser whose sign-in the failed run used; empty: none
};

// The two lines shown under a failure's headline; both empty when a run that said nothing failed
// for no known reason.
struct FailureExplanation {
    QString cause;
    QString fix;
};

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context, const LanguageTexts &texts);

// The same with the texts of a language given by key, as the windows look them up.
FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context,
                                  const std::function<QString(const QString &key)> &text);
