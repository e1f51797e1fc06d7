#pragma once

#include "platform/SystemInfo.h"
#include "sources/SiteAddresses.h"

#include <QString>
#include <QStringList>

// The addresses behind the Help menu's link items.
enum class HelpLink {
    Firefox,      // MnuFirefox
    ServicePack,  // MnuW7SP1
    KB2999226,    // MnuKB2999226
    KB3126587,    // MnuKB3126587
    CorePathDll,  // MnuW7DLL
    CodecPack,    // MnuKLite
    Browser,      // MnuChrome
    MediaPlayer,  // MnuReproductor
    FanPage,      // MnuFacebookWeb
    WebSite,      // MnuSitioOficial
};

// What the choice of an address depends on, asked at the moment of the click.
struct HelpLinkContext {
    OsVersion os;
    bool is64Bit = true;
    QString userLanguageName; // "spanish" picks the Chilean Spanish Firefox
};

// The address an item opens; empty when it opens nothing on this system (the KB2999226 item
// outside the Windows 7 family).
QString helpLinkAddress(HelpLink link, const HelpLinkContext &context, const SiteAddresses &sites);

// The web site as the About box shows it: its address without the scheme.
QString webSiteForDisplay(const SiteAddresses &sites);

// The About box's credits: the heading, then for each outside work its title, "-> " and its
// authors, its web address and an empty line.
QStringList aboutCreditsLines(const QString &heading);
