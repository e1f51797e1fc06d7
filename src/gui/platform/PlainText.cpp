#include "platform/PlainText.h"

#include <QLabel>

void showAsPlainText(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
}

// Tooltips have no plain-text switch: escaped text inside a paragraph that keeps white space is
// rich text that only ever shows the characters themselves.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
