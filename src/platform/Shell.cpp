/*
 * Opens web addresses and local paths with the desktop's handler; web addresses must be valid http
 * or https URLs.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool openWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Any other scheme, or a URL that fails strict parsing, returns false without calling the
    // desktop services.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openLocalPath(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
