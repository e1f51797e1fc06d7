#pragma once

#include <QString>
#include <QStringList>

// Tests run as root, where file modes never stop a write. These run a step as the unprivileged
// user 65534 instead, through setpriv, and make folders that user may reach.

// Runs the folder confirmer (tests/support/FolderConfirmer.cpp) as user 65534; returns its
// standard output, or "failed" when it could not run.
QString runUnprivileged(const QString &program, const QStringList &arguments);

// True when the unprivileged user can create and remove a file in the folder.
bool unprivilegedUserCanWrite(const QString &confirmer, const QString &folder);

// Lets every user pass through the folder and its parents up to (not including) the root of
// the temporary folder, so that user 65534 can reach what a test prepared below it.
void openPathToEveryone(const QString &folder);
