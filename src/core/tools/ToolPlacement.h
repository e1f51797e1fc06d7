#pragma once

#include "tools/ToolOutcome.h"
#include "tools/ToolsState.h"

#include <QString>

class ToolsFolder;

// Moving tool files into place inside their open folder, by descriptor and never through a link.

// Puts the staged file (stagedName inside stagingFd, on the same file system) in place as NAME,
// keeping the former NAME as NAME.previous, so that NAME is never missing: the current file is
// hard-linked as a new previous, that link renamed over NAME.previous, the staged file renamed
// over NAME, and the folder synced. False with the reason when a step fails.
bool placeStagedTool(int stagingFd, const QString &stagedName, int folderFd, const QString &name, QString *reason);

// Swaps NAME and NAME.previous in one step (renameat2 RENAME_EXCHANGE); twice returns to the
// start. Both must be regular files owned by the user.
bool swapWithPrevious(int folderFd, const QString &name, QString *reason);

// Reverts the managed extractor or runtime to its previous version, state file included.
ToolOutcome revertManagedTool(const ToolsFolder &folder, ManagedTool tool);
