#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    bool topmost = false;
};

// Shows a modal message box and returns the answer. On a display nobody can see (Qt's offscreen
// platform) the box could never be answered: the message goes to standard error and the answer
// is Ok or No, so a headless run ends instead of hanging.
MessageAnswer showMessageBox(QWidget *parent, const MessageBoxRequest &request);

// Tests answer message boxes through this; an empty handler restores the real boxes.
using MessageBoxHandler = std::function<MessageAnswer(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);
