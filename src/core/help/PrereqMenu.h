#pragma once

#include "platform/SystemInfo.h"

// Which prerequisite downloads the Help menu offers on a given system version. Systems outside
// the Windows 7 family stand for our Linux desktops: they get a browser (MnuChrome) and a media
// player, and no codec pack, which only Windows players use.
struct PrereqVisibility {
    bool servicePack = false; // MnuW7SP1
    bool kb3126587 = false;
    bool corePathDll = false; // MnuW7DLL
    bool kb2999226 = false;
    bool firefox = false;
    bool chrome = false;       // the free browser
    bool mediaPlayer = false;  // MnuReproductor
    bool certificates = false; // MnuCerts is never offered
    bool codecPack = false;    // MnuKLite

    friend bool operator==(const PrereqVisibility &, const PrereqVisibility &) = default;
};

PrereqVisibility prereqVisibility(const OsVersion &os);
