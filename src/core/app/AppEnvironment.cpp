/*
 * Fills every environment field from the running system, including the user's tools folder and
 * PATH.
 */
#include "app/AppEnvironment.h"

#include "tools/ToolsFolder.h"

AppEnvironment AppEnvironment::fromSystem()
{
    return {AppFolders::fromSystem(), OsVersion::current(), SiteAddresses::standard(),
            ComponentDigests::shipped(), ToolsFolder::forUser().path(), qEnvironmentVariable("PATH")};
}
