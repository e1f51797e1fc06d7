/*
 * Saves the unfinished queue items to JSON and reads them back, validating each item on the way
 * in. Done and canceled items are left out when writing. A failed item keeps its flag and cause.
 * Reading accepts only a top-level object whose "items" value is an array. Entries that fail
 * validation, or that repeat an id, are dropped one by one instead of rejecting the whole file.
 */
#include "queue/QueueFile.h"

#include "playlist/PlaylistReader.h"
#include "playlist/VariantPick.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const QString kItems = QStringLiteral("items");
const QString kItemId = QStringLiteral("item");
const QString kVideoId = QStringLiteral("video");
const QString kTitle = QStringLiteral("title");
const QString kVariant = QStringLiteral("variant");
const QString kFolder = QStringLiteral("folder");
const QString kHistory = QStringLiteral("history");
const QString kFailed = QStringLiteral("failed");
const QString kCause = QStringLiteral("cause");

// A folder from the file must be absolute, end with "/" (as queue items require) and hold no NUL
// character. Otherwise the item is dropped.
bool saneFolder(const QString &folder)
{
    return QDir::isAbsolutePath(folder) && folder.endsWith(u'/') && !folder.contains(u'\0');
}

} // namespace

QString queueFilePath(const AppFolders &folders)
{
    return folders.userDataFolder + QStringLiteral("Queue.json");
}

QByteArray queueToJson(const QList<QueueItem> &items)
{
    QJsonArray array;
    for (const QueueItem &item : items) {
        // Done and Canceled items are skipped. Waiting, in-progress and failed items are written.
        if (!item.unfinished())
            continue;
        QJsonObject object{{kItemId, item.itemId},      {kVideoId, item.videoId},  {kTitle, item.title},
                           {kVariant, item.variantLabel.trimmed()}, {kFolder, item.folder}, {kHistory, item.intoHistory}};
        if (item.state == QueueItemState::Failed) {
            object.insert(kFailed, true);
            object.insert(kCause, item.cause);
        }
        array.append(object);
    }
    return QJsonDocument(QJsonObject{{kItems, array}}).toJson(QJsonDocument::Indented);
}

std::optional<QList<QueueItem>> queueFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error, a non-object document or a missing "items" array means the bytes are not a
    // queue file. An empty array still gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(kItems).isArray())
        return std::nullopt;
    QList<QueueItem> items;
    QSet<QString> seen;
    for (const QJsonValue &value : document.object().value(kItems).toArray()) {
        // A non-object entry becomes an empty object, whose empty id fails the check below, so the
        // entry is dropped.
        const QJsonObject object = value.toObject();
        QueueItem item;
        item.itemId = object.value(kItemId).toString();
        item.videoId = object.value(kVideoId).toString();
        item.title = object.value(kTitle).toString();
        item.variantLabel = catalogueLabel(object.value(kVariant).toString());
        item.folder = object.value(kFolder).toString();
        item.intoHistory = object.value(kHistory).toBool();
        // Only the failed flag is read back as a state. Every other item starts as Waiting, so one
        // that was in progress is offered again from the start.
        if (object.value(kFailed).toBool()) {
            item.state = QueueItemState::Failed;
            item.cause = object.value(kCause).toString();
        }
        // The item is fully built first, so every check runs on the final values. The first entry
        // with an id wins, and later entries with the same id are skipped.
        if (!isQueueItemId(item.itemId) || !isVideoId(item.videoId) || item.variantLabel.isEmpty()
            || !saneFolder(item.folder) || seen.contains(item.itemId))
            continue;
        seen.insert(item.itemId);
        items.append(item);
    }
    return items;
}
