/*
 * Reads and writes single settings in the "General" section of an INI file. Each write rereads the
 * file, merges the new values into it and replaces the file atomically. Also settles the download
 * folder: a stored folder is used if it still exists; otherwise the default is created and written
 * back.
 */
#include "settings/ConfigFile.h"

#include "platform/AtomicFile.h"
#include "settings/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kGeneral = QStringLiteral("General");
}

// The path is the user data folder plus the file name, so that folder is expected to end with a
// separator.
ConfigFile::ConfigFile(const AppFolders &folders) : path_(folders.userDataFolder + QStringLiteral("Config.vlf")) {}

ConfigFile::ConfigFile(const QString &path) : path_(path) {}

QString ConfigFile::LeerArchivoConfig(const QString &name) const
{
    QByteArray bytes;
    // A missing or unreadable file reads as an empty value, the same as an absent setting.
    if (!readWholeFile(path_, bytes))
        return {};
    // lookup stops at the first match, so a single read does not parse the whole file.
    return IniDocument::lookup(bytes, kGeneral, name);
}

QString ConfigFile::Values::value(const QString &name) const
{
    return document_.value(kGeneral, name);
}

ConfigFile::Values ConfigFile::readAll() const
{
    Values values;
    QByteArray bytes;
    // On a failed read the document stays empty, so every value() call returns an empty string.
    if (readWholeFile(path_, bytes))
        values.document_ = IniDocument::parse(bytes);
    return values;
}

WriteResult ConfigFile::EscribirArchivoConfig(const QString &name, const QString &value) const
{
    return EscribirArchivoConfig({{name, value}});
}

WriteResult ConfigFile::EscribirArchivoConfig(const QList<std::pair<QString, QString>> &values) const
{
    if (const WriteResult folder = makeFolderFor(path_); !folder)
        return folder;
    QByteArray bytes;
    // A missing file starts from empty bytes, so the result holds only the given values.
    if (QFileInfo::exists(path_)) {
        QFile file(path_);
        // Never replace settings that could not be read.
        if (!file.open(QIODevice::ReadOnly))
            return WriteResult::failure(path_, file.errorString());
        bytes = file.readAll();
        // A read that failed partway also aborts, so a partial read never becomes the basis of the
        // new file.
        if (file.error() != QFile::NoError)
            return WriteResult::failure(path_, file.errorString());
    }
    IniDocument document = IniDocument::parse(bytes);
    for (const auto &[name, value] : values)
        document.setValue(kGeneral, name, value);
    const QByteArray updated = document.serialize();
    // Settings are written back often with what they already hold (the window's place at every
    // start, for one); such a write would only cost a disk flush.
    if (updated == bytes)
        return WriteResult::success(path_);
    return writeFileAtomically(path_, updated);
}

QString defaultDownloadFolder(const AppFolders &folders)
{
    return folders.documentsFolder + QStringLiteral("Vellora") + QStringLiteral(" Downloads/");
}

QString settleDownloadFolder(const AppFolders &folders, const ConfigFile &config, WriteResult *written)
{
    return settleDownloadFolder(folders, config, config.LeerArchivoConfig(SettingNames::kDownloadFolder), written);
}

QString settleDownloadFolder(const AppFolders &folders, const ConfigFile &config, QString stored, WriteResult *written)
{
    // One trailing "/" is removed before the existence check. For example, "/home/u/Videos/" is
    // checked as "/home/u/Videos" and returned as "/home/u/Videos/".
    if (stored.endsWith(u'/'))
        stored.chop(1);
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored + u'/';
    const QString folder = defaultDownloadFolder(folders);
    // The default folder is created with its parents. The setting is written back even if creation
    // failed.
    QDir().mkpath(folder);
    const WriteResult result = config.EscribirArchivoConfig(SettingNames::kDownloadFolder, folder);
    // written is optional and receives the write outcome only when the fallback was taken.
    if (written)
        *written = result;
    return folder;
}
