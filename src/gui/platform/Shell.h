#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a web address in the user's browser. Only http and https addresses are opened, since
// addresses may come from outside data.
bool openWebAddress(const QString &address);

// Opens a folder or a file with the desktop's default application.
bool openLocalPath(const QString &path);

// Tests see what would be opened through this; an empty handler restores the desktop's.
void setShellHandler(std::function<bool(const QUrl &)> handler);
