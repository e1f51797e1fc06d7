#pragma once

#include "tools/ToolsReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A language's text for a key, filled with its arguments.
using ToolsTextLookup = std::function<QString(const QString &key, const QStringList &arguments)>;

// One row of the tools window.
struct ToolRowTexts {
    QString tool;
    QString version;
    QString age;
    QString source;
    QString state;
};

// The rows for the extractor, the JavaScript runtime and the converter, in that order.
QList<ToolRowTexts> toolRows(const ToolsReport &report, const ToolsTextLookup &text);

// What the message strip says once per run: about an extractor that is missing or outdated, else
// about a missing runtime the extractor needs; empty when there is nothing to say.
QString toolsWarning(const ToolsReport &report, const ToolsTextLookup &text);

// The tools' versions for the About box's credits ("yt-dlp 2025.12.01"); absent tools are left out.
QStringList toolVersionLines(const ToolsReport &report);
