#pragma once

#include <QByteArray>
#include <QStringList>

// The extractor's output run through the download window's line handling, one report row per
// input line: bar position, percentage text shown, size text shown, part marker, completing
// (1/0), tab-separated; then "end", a tab and "error" or "ok". Input is UTF-8 with LF or CR LF
// line ends; an empty line is a line, a final line end adds none, a lone CR is text.
QStringList progressReport(const QByteArray &input, bool twoStream);
