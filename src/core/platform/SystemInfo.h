#pragma once

#include <QString>

// The system version in the form the start-up check and the Help menu reason about.
struct OsVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;

    // Reported for Linux desktops: a current system, past every check, with no legacy needs.
    static OsVersion current();

    bool isWindows7Family() const { return major == 6 && minor >= 1 && minor <= 3; }
};

bool is64BitSystem();

// The English name of the user's language, lower-cased ("spanish"); empty when unknown.
QString userLanguageName();

// The user's locale name with "-" ("es-CL").
QString userLocaleName();
