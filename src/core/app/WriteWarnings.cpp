/*
 * Remembers, for the length of the run, which paths have already produced a write-failure warning.
 */
#include "app/WriteWarnings.h"

#include <QFileInfo>

bool WriteWarnings::shouldWarn(const WriteResult &result)
{
    // Successes leave the set untouched, so a file that recovers and then fails again does not
    // warn a second time.
    if (result.ok || warned_.contains(result.path))
        return false;
    warned_.insert(result.path);
    return true;
}

QStringList WriteWarnings::messageArguments(const WriteResult &result)
{
    return {QFileInfo(result.path).fileName(), result.reason};
}
