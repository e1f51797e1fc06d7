/*
 * Answers system questions from Qt's locale and CPU details, and reports a fixed system version.
 */
#include "platform/SystemInfo.h"

#include <QLocale>
#include <QSysInfo>

OsVersion OsVersion::current()
{
    return {10, 0, 26100};
}

bool is64BitSystem()
{
    // "x86_64" and "arm64" contain "64", but "i386" does not.
    return QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));
}

QString userLanguageName()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToString(locale.language()).trimmed().toLower();
}

QString userLocaleName()
{
    // "es_CL" becomes "es-CL".
    return QLocale::system().name().replace(u'_', u'-');
}
