/*
 * Makes item ids as 32 lowercase hex digits and checks that a string has that exact form.
 */
#include "queue/QueueItem.h"

#include <QRegularExpression>
#include <QUuid>

QString QueueItem::newItemId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool isQueueItemId(const QString &itemId)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(itemId).hasMatch();
}
