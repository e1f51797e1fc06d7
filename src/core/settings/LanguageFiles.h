#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Language files: "*.txt" in the languages folder, INI text with the display name in
// [OpcionesIdioma] NombreIdioma and the texts in [Textos].
// A language file holds a few hundred texts: a longer one is refused as no language file.
inline constexpr qint64 kLanguageFileSizeLimit = 1024 * 1024;

struct LanguageFileInfo {
    QString path;
    QString displayName; // empty: not a language file
};

// The "*.txt" files in the order the file system lists them; hidden ones only when asked.
QList<LanguageFileInfo> listLanguageFiles(const QString &languagesFolder, bool includeHidden = false);

// The first file, hidden ones included, whose display name is exactly the given one; empty when
// none is.
QString findLanguageFile(const QString &languagesFolder, const QString &displayName);

QString languageDisplayName(const QString &path);

// The texts of one language: every known key, empty when its file lacks it.
class LanguageTexts {
public:
    bool load(const QString &path);

    QString text(const QString &key) const { return texts_.value(key); }
    QString format(const QString &key, const QStringList &arguments) const;

private:
    QHash<QString, QString> texts_;
};
