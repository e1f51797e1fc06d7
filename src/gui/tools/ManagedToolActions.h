#pragma once

#include "app/AppEnvironment.h"
#include "tools/ToolActions.h"

#include <memory>

// The managed tools' flows behind the tools window, on the environment's tools folder: updating
// the extractor against the shipped release-signing key, installing deno, and reverting either to
// its previous copy. None without a tools folder.
std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment);
