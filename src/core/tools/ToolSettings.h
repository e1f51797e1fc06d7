#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QString>

namespace SettingNames {
inline const QString kKeepExtractorUpdated = QStringLiteral("MantenerExtractorActualizado");
inline const QString kExtractorLastCheck = QStringLiteral("UltimaComprobacionExtractor");
}

// The extractor's settings in the configuration file: whether Vellora keeps the extractor up to
// date by itself (only when the file says "1"; a file from before the setting says nothing, so
// it is off) and when it last checked for a release on its own.
class ToolSettings {
public:
    explicit ToolSettings(const AppFolders &folders);

    bool keepExtractorUpdated() const;
    WriteResult setKeepExtractorUpdated(bool keep) const;

    // Invalid when no automatic check ever ran.
    QDateTime lastAutomaticCheck() const;
    WriteResult setLastAutomaticCheck(const QDateTime &when) const;

private:
    AppFolders folders_;
};

// An automatic check runs at most once a day: when none ran before, a day or more has passed, or
// the clock now stands before the last one (it was set back).
bool automaticCheckDue(const QDateTime &lastCheck, const QDateTime &now);
