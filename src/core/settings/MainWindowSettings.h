#pragma once

#include "settings/ConfigFile.h"

#include <QPoint>
#include <QString>

#include <optional>

// What the main window keeps in the configuration file, read and written in one place.
class MainWindowSettings {
public:
    explicit MainWindowSettings(const AppFolders &folders);

    struct Loaded {
        bool rememberPosition = false;
        std::optional<QPoint> position; // the remembered top-left, when both values are numbers
        bool alwaysOnTop = false;
        bool minimizeInsteadOfExit = true;
        QString language;
        QString downloadFolder; // settled: it exists, with its final separator
    };
    // Reads the window's settings as start-up applies them; an always-on-top setting is written
    // back, and a missing download folder is replaced by the default one.
    Loaded load() const;

    // The position written when the window is placed or moved: empty values forget it.
    void writePosition(const std::optional<QPoint> &topLeft) const;
    void writeRememberPosition(bool remember) const;
    void writeAlwaysOnTop(bool onTop) const;
    void writeMinimizeInsteadOfExit(bool minimize) const;
    void writeLanguage(const QString &displayName) const;

private:
    AppFolders folders_;
    ConfigFile config_;
};
