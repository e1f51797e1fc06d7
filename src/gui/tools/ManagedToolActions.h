#pragma once

#include "app/AppEnvironment.h"
#include "tools/ToolActions.h"

#include <memory>

// The update, install and revert flows of the managed tools behind the tools window, working on
// the environment's tools folder, with the release service of its addresses and the shipped
// release-signing key; none without a tools folder.
std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment);
