#pragma once

#include "app/AppEnvironment.h"
#include "tools/ToolActions.h"

#include <memory>

// The managed tools' flows behind the tools window, on the environment's tools folder: reverting
// the extractor or the runtime to its previous copy. None without a tools folder.
std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment);
