#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "settings/IniDocument.h"

#include <QList>
#include <QString>

#include <utility>

// The names of the settings kept in the configuration file.
namespace SettingNames {
inline const QString kRememberPosition = QStringLiteral("PosicionFormRecordar");
inline const QString kWindowTop = QStringLiteral("PosicionFormSuperior");
inline const QString kWindowLeft = QStringLiteral("PosicionFormIzquierda");
inline const QString kAlwaysOnTop = QStringLiteral("SiempreVisible");
inline const QString kDownloadFolder = QStringLiteral("CarpetaDestino");
inline const QString kMinimizeInsteadOfExit = QStringLiteral("MinimizarEnVezDeSalir");
inline const QString kLanguage = QStringLiteral("Idioma");
}

inline const QString kDefaultLanguage = QStringLiteral("English (English)");

// "Config.vlf" in the user data folder: one section "General", read anew on every call and
// written back at once, replacing the file as a whole.
class ConfigFile {
public:
    explicit ConfigFile(const AppFolders &folders);
    explicit ConfigFile(const QString &path);

    const QString &path() const { return path_; }

    // Empty when the file or the setting does not exist.
    QString LeerArchivoConfig(const QString &name) const;

    // The settings as the file holds them at the moment of reading, for a reader of several:
    // the file is read once.
    class Values {
    public:
        // Empty when the file or the setting does not exist.
        QString value(const QString &name) const;

    private:
        friend class ConfigFile;
        IniDocument document_;
    };
    Values readAll() const;

    // Creates the folder when needed; a failure leaves the file as it was and says why.
    WriteResult EscribirArchivoConfig(const QString &name, const QString &value) const;
    // Several settings in one replacement of the file.
    WriteResult EscribirArchivoConfig(const QList<std::pair<QString, QString>> &values) const;

private:
    QString path_;
};

// Documents + "Vellora Downloads/".
QString defaultDownloadFolder(const AppFolders &folders);

// The download folder from the setting: the stored folder (with its final "/") when it exists,
// otherwise the default folder, which is created and written back.
// The outcome of writing the setting back goes to written.
QString settleDownloadFolder(const AppFolders &folders, const ConfigFile &config, WriteResult *written = nullptr);
// The same for a stored value already read.
QString settleDownloadFolder(const AppFolders &folders, const ConfigFile &config, QString stored,
                             WriteResult *written = nullptr);
