#pragma once

#include <QList>
#include <QString>

// Every text a language file supplies, with the number of arguments the program fills into
// it (0 for plain texts).
struct LanguageKey {
    QString name;
    int arguments = 0;
};

const QList<LanguageKey> &languageKeys();

// Texts the core names for the windows.
namespace MessageKeys {
// "%s could not be saved: %s": the file's name and the system's reason.
inline const QString kWriteFailed = QStringLiteral("MessagePanel_ErrorGuardandoArchivo");
}
