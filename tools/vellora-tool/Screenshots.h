#pragma once

#include <QStringList>

// Renders the main window in its states and the download folder, update check and About dialogs
// into PNG files, offscreen, with temporary folders, a loopback server standing in for the video
// site and the update server, and a stand-in extractor.
int screenshotsCommand(const QStringList &args);
