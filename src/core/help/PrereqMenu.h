#pragma once

#include "platform/SystemInfo.h"

// Which prerequisite downloads the Help menu offers on a given system version.
struct PrereqVisibility {
    bool servicePack = false; // MnuW7SP1
    bool kb3126587 = false;
    bool corePathDll = false; // MnuW7DLL
    bool kb2999226 = false;
    bool firefox = false;
    bool chrome = false;
    bool certificates = false; // MnuCerts is never offered
    bool codecPack = true;     // MnuKLite is always offered

    friend bool operator==(const PrereqVisibility &, const PrereqVisibility &) = default;
};

PrereqVisibility prereqVisibility(const OsVersion &os);
