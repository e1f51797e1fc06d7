#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The INI text shared by the configuration file and the language files. Reading: lines are
// trimmed; empty lines and ";" comments are skipped; "[name]" opens a section, and a section
// whose name was seen before is skipped with all its lines; a line with "=" is name and value
// (each trimmed), a line without it a name with an empty value; lines before the first section
// are skipped. Names compare without regard to letter case. Writing produces UTF-8 with a
// byte-order mark and CR LF line ends, without what reading skipped.
class IniDocument {
public:
    static IniDocument parse(const QByteArray &bytes);
    // What parse(bytes).value(section, name) gives, reading no further than it must: for a
    // single value near the top of a long file.
    static QString lookup(const QByteArray &bytes, const QString &section, const QString &name);

    bool hasValue(const QString &section, const QString &name) const;
    QString value(const QString &section, const QString &name) const;
    // Every value of a section at once, by case-folded name (the first of a repeated name, as
    // value() finds it): for readers that look up many names.
    QHash<QString, QString> sectionValues(const QString &section) const;
    void setValue(const QString &section, const QString &name, const QString &value);

    QByteArray serialize() const;

    // Decodes UTF-8 with or without a byte-order mark; invalid bytes become U+FFFD.
    static QString decode(const QByteArray &bytes);

private:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section *findSection(const QString &name) const;

    QList<Section> sections_;
};
