#pragma once

#include <QString>

#include <functional>

class QWidget;
struct SiteAddresses;

// A stored language text by its key.
using TextLookup = std::function<QString(const QString &key)>;

// Opens a finished file with the desktop's default application. A file that has gone offers its
// folder; a type that no application plays offers a media player's page, a choice of application
// or the file in its folder. The answers arrive later; the parent may be gone by then.
void playFile(QWidget *parent, const QString &path, const TextLookup &text, const SiteAddresses &sites);

// Shows the file selected in the file manager, else its folder, else the folder-missing message.
void showFileInFolder(QWidget *parent, const QString &path, const TextLookup &text);

// Opens a folder, or shows the folder-missing message when it is gone.
void openFolderOrTell(QWidget *parent, const QString &folder, const TextLookup &text);
