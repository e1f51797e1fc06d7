#include "app/AppEnvironment.h"

AppEnvironment AppEnvironment::fromSystem()
{
    return {AppFolders::fromSystem(), OsVersion::current(), SiteAddresses::standard(),
            ComponentDigests::shipped()};
}
