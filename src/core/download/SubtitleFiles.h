#pragma once

#include <QList>
#include <QString>

#include <utility>

// The subtitle files the extractor's subtitle run left in the cache folder:
// "Subtitles.<language>.srt", regular files that really lie in that folder (no links, no other
// folder), as language and path, ordered by language.
QList<std::pair<QString, QString>> fetchedSubtitleFiles(const QString &cacheFolder);
