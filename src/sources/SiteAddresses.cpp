/*
 * Provides the standard site addresses and builds update-catalog search addresses for one edition.
 */
#include "sources/SiteAddresses.h"

const SiteAddresses &SiteAddresses::standard()
{
    // Built once, on first call, and shared by every caller; tests copy it and change the copy.
    static const SiteAddresses addresses;
    return addresses;
}

ServicePackLinks windows7ServicePackLinks(bool is64Bit)
{
    const QString catalog = QStringLiteral("https://www.catalog.update.microsoft.com/Search.aspx?q=");
    // Each of the three search addresses ends with the same edition suffix.
    const QString edition = is64Bit ? QStringLiteral("%20x64") : QStringLiteral("%20x86");
    return {catalog + QStringLiteral("KB976932") + edition,
            catalog + QStringLiteral("KB2999226%20Windows%207") + edition,
            catalog + QStringLiteral("KB3126587%20Windows%207") + edition};
}
