#pragma once

#include "diagnosis/FailureClassifier.h"

#include <QString>

class LanguageTexts;

// What the fix line needs to know about this computer.
struct FixContext {
    QString extractorVersion;  // empty when unknown
    QString javaScriptRuntime; // a runtime found on PATH ("deno", "node"), empty when none
};

// The two lines shown under a failure's headline.
struct FailureExplanation {
    QString cause;
    QString fix;
};

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context, const LanguageTexts &texts);
