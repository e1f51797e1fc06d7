/*
 * Opens addresses and local paths through QDesktopServices. When a test has installed a handler,
 * the URL goes to that handler instead, and its return value is passed back.
 */
#include "platform/Shell.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl &)> &installedHandler()
{
    static std::function<bool(const QUrl &)> handler;
    return handler;
}

bool open(const QUrl &url)
{
    if (installedHandler())
        return installedHandler()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

void setShellHandler(std::function<bool(const QUrl &)> handler)
{
    installedHandler() = std::move(handler);
}

bool openWebAddress(const QString &address)
{
    // StrictMode rejects malformed input, and the scheme is lowercased so that forms such as HTTPS
    // or Http still pass the check.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return open(url);
}

bool openLocalPath(const QString &path)
{
    return open(QUrl::fromLocalFile(path));
}
