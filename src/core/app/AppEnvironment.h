#pragma once

#include "app/StartupChecks.h"
#include "platform/AppFolders.h"
#include "platform/SystemInfo.h"
#include "sources/SiteAddresses.h"

// The values the running application computes once at start. Tests build their own, with
// temporary folders and loopback addresses.
struct AppEnvironment {
    AppFolders folders;
    OsVersion os;
    SiteAddresses sites;
    ComponentDigests digests;
    // Where Vellora keeps its own extractor and runtime, and the PATH the launchers search. With
    // no tools folder the tools are not looked for; tests give their report instead.
    QString toolsFolder;
    QString searchPath;

    static AppEnvironment fromSystem();
};
