#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class QObject;

// What the desktop does with finished files, over the session bus: show a file selected in the
// file manager (org.freedesktop.FileManager1 ShowItems), let the user choose an application for
// it (the desktop portal's OpenFile with "ask"), and find whether a default application is
// registered for its type.

// Each call reports its answer to the receiver's thread: false when nothing on the bus answered,
// so that the caller can fall back (open the folder).
using DesktopAnswer = std::function<void(bool answered)>;

void showItemInFileManager(const QString &path, QObject *receiver, DesktopAnswer answer);
void chooseApplicationFor(const QString &path, QObject *receiver, DesktopAnswer answer);

// Looks up asynchronously whether a default application is registered for the file's type and
// reports the answer to the receiver's thread.
void findDefaultApplication(const QString &path, QObject *receiver, DesktopAnswer report);

// Tests see each call (its name and arguments) through this and give its answer; an empty
// handler restores the desktop. The lookup's name is "DefaultApplication".
using DesktopCallHandler = std::function<bool(const QString &call, const QVariantList &arguments)>;
void setDesktopCallHandler(DesktopCallHandler handler);
