/*
 * Turns the download options into extra extractor arguments for the probe and the download, and
 * checks subtitle language lists. The download's arguments start from the probe's, so both runs
 * carry the same sign-in.
 */
#include "options/DownloadOptions.h"

#include "process/CommandLineSplit.h"

#include <QRegularExpression>

namespace {

QString signInOption(const BrowserProfile &profile)
{
    // The browser name and the profile path are joined as "browser:path" and quoted as a single
    // argument.
    return QStringLiteral("--cookies-from-browser ") + quoteArgument(profile.browser + u':' + profile.path);
}

} // namespace

ExtractorExtras DownloadOptions::probeExtras() const
{
    ExtractorExtras extras;
    if (signIn) {
        extras.beforeLink = signInOption(*signIn);
        extras.checkCertificates = true; // a signed-in session never travels unchecked
    }
    return extras;
}

// The sign-in stays directly before the link, as in every other run.
ExtractorExtras DownloadOptions::downloadExtras() const
{
    ExtractorExtras extras = probeExtras();
    if (speedLimitKiB > 0) {
        const QString limit = QStringLiteral("--limit-rate %1K").arg(speedLimitKiB);
        // The limit goes in front of the sign-in, so 500 KiB/s with a sign-in gives "--limit-rate
        // 500K --cookies-from-browser ...".
        extras.beforeLink = extras.beforeLink.isEmpty() ? limit : limit + u' ' + extras.beforeLink;
    }
    return extras;
}

bool isValidSubtitleLanguages(const QString &languages)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]+(,[A-Za-z0-9_-]+)*\\z"));
    return pattern.match(languages).hasMatch();
}
