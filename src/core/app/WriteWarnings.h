#pragma once

#include "platform/AtomicFile.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Which files have already told the user in this run that they could not be written: a file
// that keeps failing (a full disk, a folder without permission) warns once, not at every save.
class WriteWarnings {
public:
    // True for the first failure of a file in this run; false for a success and for a file
    // that has warned before.
    bool shouldWarn(const WriteResult &result);

    // The warning's arguments for Key::MessagePanel_ErrorGuardandoArchivo: the file's name and the reason.
    static QStringList messageArguments(const WriteResult &result);

private:
    QSet<QString> warned_;
};
