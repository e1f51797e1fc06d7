#pragma once

#include <QString>

#include <functional>

class QWidget;

// The reply of a folder picker: the folder picked, or empty text when the user cancelled.
using FolderPicked = std::function<void(const QString &folder)>;

// Opens the desktop's folder picker at a start folder and returns at once; the reply comes when
// the user has chosen, so no event loop waits inside.
void pickFolder(QWidget *parent, const QString &startFolder, FolderPicked reply);

// Tests answer the picker through this; an empty handler restores the real picker.
using FolderPickerHandler = std::function<void(const QString &startFolder, const FolderPicked &reply)>;
void setFolderPickerHandler(FolderPickerHandler handler);
