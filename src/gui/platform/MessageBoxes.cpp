/*
 * Sends every message box down one of three paths: a handler a test installed, a headless answer
 * when Qt runs on the offscreen platform, or a real QMessageBox. showMessageBox runs the box
 * modally with exec and maps the pressed button back to a MessageAnswer. askMessageBox opens a box
 * that frees itself and hands the answer to a callback once the box finishes. Both read the same
 * function-local handler, which setMessageBoxHandler replaces.
 */
#include "platform/MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// One handler for the whole process, created on first use; an empty std::function means no handler
// is installed.
MessageBoxHandler &installedHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

// Maps the program's icons to Qt's; the trailing return only covers a value outside the enum.
QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Prints the caption and text to stderr and returns the answer that backs out: Cancel for
// Yes/No/Cancel, No for Yes/No, otherwise Ok.
MessageAnswer headlessAnswer(const MessageBoxRequest &request)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    if (request.buttons == MessageButtons::YesNoCancel)
        return MessageAnswer::Cancel;
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace

void setMessageBoxHandler(MessageBoxHandler handler)
{
    installedHandler() = std::move(handler);
}

MessageAnswer showMessageBox(QWidget *parent, const MessageBoxRequest &request)
{
    // An installed test handler takes precedence over both the headless path and the real box.
    if (installedHandler())
        return installedHandler()(request);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return headlessAnswer(request);

    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (request.buttons == MessageButtons::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (request.buttons == MessageButtons::YesNoCancel)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(toQtIcon(request.icon), request.caption, request.text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // the text may carry a tool's or a server's words
    if (request.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    // An Ok-only box reports Ok whatever exec returned.
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answer == QMessageBox::Yes)
        return MessageAnswer::Yes;
    // Any result other than Yes or Cancel maps to No.
    return answer == QMessageBox::Cancel ? MessageAnswer::Cancel : MessageAnswer::No;
}

void askMessageBox(QWidget *parent, const MessageBoxRequest &request, std::function<void(MessageAnswer)> then)
{
    if (installedHandler()) {
        then(installedHandler()(request));
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        then(headlessAnswer(request));
        return;
    }
    // The box is allocated on the heap and frees itself on close, because this function returns
    // before the user answers.
    auto *box = new QMessageBox(toQtIcon(request.icon), request.caption, request.text,
                                request.buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                                         : QMessageBox::Ok,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    if (request.topmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The buttons are copied by value so the lambda holds no reference to the caller's request,
    // which may be gone by the time the box finishes.
    const MessageButtons buttons = request.buttons;
    // The box is the context object, so the connection ends when the box is deleted.
    QObject::connect(box, &QMessageBox::finished, box, [then = std::move(then), buttons](int answer) {
        if (buttons == MessageButtons::Ok)
            then(MessageAnswer::Ok);
        else
            then(answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No);
    });
    box->open();
}
