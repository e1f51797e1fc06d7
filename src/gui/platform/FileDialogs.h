#pragma once

#include <QString>

#include <functional>

class QWidget;

struct FileDialogRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
    QString title;
    QString filter; // "description (patterns);;..."
    QString folder;
    QString fileName;
    QString defaultSuffix;
};

// Shows a file dialog without waiting for it: the chosen path, or an empty text when the user
// cancelled, reaches `then`. A save dialog asks before replacing an existing file; an open dialog
// accepts only existing files. On the offscreen platform nobody could answer, so it counts as
// cancelled. If the parent goes away first, `then` is never called.
void chooseFile(QWidget *parent, const FileDialogRequest &request, std::function<void(const QString &)> then);

// Tests answer file dialogs through this (an empty path cancels); an empty handler restores the
// real dialogs.
using FileDialogHandler = std::function<QString(const FileDialogRequest &)>;
void setFileDialogHandler(FileDialogHandler handler);
