/*
 * Wraps the getter's three end callbacks so that each also quits a local event loop, starts the
 * transfer and blocks in that loop. The previous callbacks are saved beforehand, chained by the
 * wrappers and restored at the end.
 */
#include "devsupport/TransferToEnd.h"

#include "http/HTTPGet.h"

#include <QEventLoop>

bool transferToEnd(THTTPGet &getter, bool toFile)
{
    QEventLoop loop;
    const auto doneFile = getter.OnDoneFile;
    const auto doneString = getter.OnDoneString;
    const auto error = getter.OnError;
    getter.OnDoneFile = [&](THTTPGet *sender, const QString &fileName, qint64 fileSize) {
        if (doneFile)
            doneFile(sender, fileName, fileSize);
        loop.quit();
    };
    getter.OnDoneString = [&](THTTPGet *sender, const QString &result) {
        if (doneString)
            doneString(sender, result);
        loop.quit();
    };
    getter.OnError = [&](THTTPGet *sender) {
        if (error)
            error(sender);
        loop.quit();
    };
    if (toFile)
        getter.GetFile();
    else
        getter.GetString();
    loop.exec();
    getter.OnDoneFile = doneFile;
    getter.OnDoneString = doneString;
    getter.OnError = error;
    return getter.LastResult();
}
