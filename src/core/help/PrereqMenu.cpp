/*
 * Maps a system's major, minor and build numbers to the Help menu's prerequisite entries; the
 * certificates entry is never set, so it stays hidden.
 */
#include "help/PrereqMenu.h"

PrereqVisibility prereqVisibility(const OsVersion &os)
{
    PrereqVisibility shown;
    const bool windows7 = os.major == 6 && os.minor == 1;
    // Among 6.1 systems, only build 7600 offers the service pack; any other 6.1 build hides it.
    shown.servicePack = windows7 && os.build == 7600;
    shown.kb3126587 = windows7;
    shown.corePathDll = windows7;
    shown.kb2999226 = os.isWindows7Family();
    shown.firefox = os.isWindows7Family();
    shown.chrome = !os.isWindows7Family();
    shown.mediaPlayer = !os.isWindows7Family();
    shown.codecPack = os.isWindows7Family();
    return shown;
}
