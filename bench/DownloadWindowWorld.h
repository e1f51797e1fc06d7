#pragma once

#include "download/FrmDownloading.h"
#include "settings/LanguageFiles.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// What a download window needs around it in a benchmark: every folder below one temporary
// folder, the English texts and a main window to stand beside.
class DownloadWindowWorld {
public:
    DownloadWindowWorld();
    DownloadWindowWorld(const DownloadWindowWorld &) = delete;
    DownloadWindowWorld &operator=(const DownloadWindowWorld &) = delete;

    QString root() const { return dir_.path() + u'/'; }
    const AppFolders &folders() const { return host.folders; }

    DownloadWindowHost host;

private:
    QTemporaryDir dir_;
    LanguageTexts texts_;
    QWidget mainWindow_;
};

// Runs the event loop until the condition holds, looking at it every intervalMs.
void runUntil(const std::function<bool()> &done, int intervalMs);

// The processor time the calling thread has used, in seconds.
double threadCpuSeconds();
