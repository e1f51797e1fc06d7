#include "platform/MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

MessageBoxHandler &installedHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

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
    if (request.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answer == QMessageBox::Yes)
        return MessageAnswer::Yes;
    return answer == QMessageBox::Cancel ? MessageAnswer::Cancel : MessageAnswer::No;
}
