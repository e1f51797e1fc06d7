#pragma once

#include "settings/LanguageFiles.h"

#include <QHash>

// The texts of the chosen language as the windows use them: the few whose arguments are known
// when the language is loaded (the product name, the dialog filters, the spacing of the
// download texts) are filled in then; every other text is formatted where it is shown.
class StoredTexts {
public:
    bool load(const QString &path);

    QString text(const QString &key) const;
    QString format(const QString &key, const QStringList &arguments) const { return texts_.format(key, arguments); }
    const LanguageTexts &raw() const { return texts_; }

private:
    LanguageTexts texts_;
    QHash<QString, QString> prepared_;
};
