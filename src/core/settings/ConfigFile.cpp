#include "settings/ConfigFile.h"

#include "platform/AtomicFile.h"
#include "settings/IniDocument.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kGeneral = QStringLiteral("General");
}

ConfigFile::ConfigFile(const AppFolders &folders) : path_(folders.userDataFolder + QStringLiteral("Config.vlf")) {}

ConfigFile::ConfigFile(const QString &path) : path_(path) {}

QString ConfigFile::LeerArchivoConfig(const QString &name) const
{
    QByteArray bytes;
    if (!readWholeFile(path_, bytes))
        return {};
    return IniDocument::parse(bytes).value(kGeneral, name);
}

void ConfigFile::EscribirArchivoConfig(const QString &name, const QString &value) const
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QByteArray bytes;
    if (QFileInfo::exists(path_) && !readWholeFile(path_, bytes))
        return; // never replace settings that could not be read
    IniDocument document = IniDocument::parse(bytes);
    document.setValue(kGeneral, name, value);
    writeFileAtomically(path_, document.serialize());
}

QString defaultDownloadFolder(const AppFolders &folders)
{
    return folders.documentsFolder + QStringLiteral("Vellora") + QStringLiteral(" Downloads/");
}

QString settleDownloadFolder(const AppFolders &folders, const ConfigFile &config)
{
    QString stored = config.LeerArchivoConfig(SettingNames::kDownloadFolder);
    if (stored.endsWith(u'/'))
        stored.chop(1);
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored + u'/';
    const QString folder = defaultDownloadFolder(folders);
    QDir().mkpath(folder);
    config.EscribirArchivoConfig(SettingNames::kDownloadFolder, folder);
    return folder;
}
