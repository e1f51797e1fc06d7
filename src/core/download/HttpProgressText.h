#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The separators of the user's number format. Thousands are always grouped in threes, also in
// four-digit numbers, whatever the locale's own grouping rules say.
struct NumberFormat {
    QString decimalSeparator = QStringLiteral(".");
    QString thousandsSeparator = QStringLiteral(",");

    static NumberFormat of(const QLocale &locale);
    // "es_ES" or "es-ES"; an unknown name gives the C locale's separators.
    static NumberFormat named(const QString &localeName);
};

// A number rounded to 15 significant digits, then to the given decimals with halves away from
// zero, written with the format's separators.
QString formatNumber(double value, int decimals, const NumberFormat &format);

// A byte count as "512 bytes", "1.50 KB", "150 KB", "10.0 MB", "1,200 GB".
QString sizeText(qint64 bytes, const NumberFormat &format);

// What a progress report of a direct download shows.
struct HttpProgressText {
    int barPosition = 0;   // the percent kept within 0 to 100
    QString percent;       // rounded half to even, not clamped
    QString detail;        // percent + "% of " + the size text of the total
};

// Nothing when no total size was announced, which leaves the display as it was.
std::optional<HttpProgressText> httpProgressText(qint64 totalSize, qint64 readed, const NumberFormat &format);
