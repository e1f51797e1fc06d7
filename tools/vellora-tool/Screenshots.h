#pragma once

#include <QStringList>

// Renders the main window in its states into PNG files, offscreen, with temporary folders, a
// loopback server standing in for the video site and a stand-in extractor.
int screenshotsCommand(const QStringList &args);
