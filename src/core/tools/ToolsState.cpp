/*
 * Keeps the descriptive record of which extractor and runtime are installed, current and previous,
 * as JSON in the tools folder. read() fills both tools from the file and leaves empty records for
 * whatever is absent or malformed. installed() and swapped() change only the copy in memory, so
 * write() has to follow for the file to reflect them.
 */
#include "tools/ToolsState.h"

#include "tools/ToolsFolder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {

// The size limit handed to readWholeFile; when that read fails the state comes back empty.
constexpr qint64 kMaxStateSize = 64 * 1024;

QJsonObject recordToJson(const ToolRecord &record)
{
    return {{QStringLiteral("version"), record.version},
            {QStringLiteral("sha256"), record.sha256},
            {QStringLiteral("installed"), record.installed.toUTC().toString(Qt::ISODate)}};
}

ToolRecord recordFromJson(const QJsonObject &object)
{
    ToolRecord record;
    // A field that is absent or not a string reads as an empty string, so a damaged entry becomes
    // an empty record.
    record.version = object.value(QStringLiteral("version")).toString();
    record.sha256 = object.value(QStringLiteral("sha256")).toString();
    record.installed = QDateTime::fromString(object.value(QStringLiteral("installed")).toString(), Qt::ISODate);
    return record;
}

} // namespace

QString managedToolName(ManagedTool tool)
{
    return tool == ManagedTool::Extractor ? QStringLiteral("extractor") : QStringLiteral("runtime");
}

ToolsState ToolsState::read(const ToolsFolder &folder)
{
    ToolsState state;
    QByteArray content;
    if (!readWholeFile(folder.statePath(), content, kMaxStateSize))
        return state;
    // Text that is not a JSON object gives an empty object, and every record then comes out empty.
    const QJsonObject root = QJsonDocument::fromJson(content).object();
    for (const ManagedTool tool : {ManagedTool::Extractor, ManagedTool::Runtime}) {
        const QJsonObject object = root.value(managedToolName(tool)).toObject();
        state.entry(tool).current = recordFromJson(object.value(QStringLiteral("current")).toObject());
        state.entry(tool).previous = recordFromJson(object.value(QStringLiteral("previous")).toObject());
    }
    return state;
}

WriteResult ToolsState::write(const ToolsFolder &folder) const
{
    QJsonObject root;
    for (const ManagedTool tool : {ManagedTool::Extractor, ManagedTool::Runtime}) {
        root.insert(managedToolName(tool), QJsonObject{{QStringLiteral("current"), recordToJson(entry(tool).current)},
                                                       {QStringLiteral("previous"), recordToJson(entry(tool).previous)}});
    }
    return writeFileAtomically(folder.statePath(), QJsonDocument(root).toJson());
}

void ToolsState::installed(ManagedTool tool, const ToolRecord &record)
{
    Entry &changed = entry(tool);
    // Example: with current A and previous B, installing C leaves current C and previous A, and B
    // is dropped.
    changed.previous = std::exchange(changed.current, record);
}

void ToolsState::swapped(ManagedTool tool)
{
    Entry &changed = entry(tool);
    // Swapping twice restores the first order.
    std::swap(changed.current, changed.previous);
}
