#pragma once

#include "platform/AppFolders.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A world of its own for one test: every folder the application uses lies below one
// temporary folder that disappears with the test.
class TestFolders {
public:
    TestFolders();

    QString root() const { return dir_.path() + u'/'; }
    const AppFolders &folders() const { return folders_; }

private:
    QTemporaryDir dir_;
    AppFolders folders_;
};

// Writes a file, creating its folder; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// Waits, pumping the event loop, until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
