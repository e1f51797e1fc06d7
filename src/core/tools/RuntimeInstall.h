#pragma once

#include "tools/ToolUpdate.h"

#include <memory>

class ZipToolExtract;

// Installs or updates the managed JavaScript runtime (deno) from its latest release: the zip for
// this machine, checked against its .sha256sum file and the release's digest, unpacked to the one
// program it must hold, which must report version 2.3.0 or later.
class RuntimeInstall : public ToolUpdate {
    Q_OBJECT
public:
    explicit RuntimeInstall(const ToolUpdateOptions &options, QObject *parent = nullptr);
    ~RuntimeInstall() override;

    static constexpr qint64 kMaxSize = 128 * 1024 * 1024;
    static constexpr qint64 kMaxUnpackedSize = 256 * 1024 * 1024;
    static inline const QList<int> kMinimumVersion = {2, 3, 0};

protected:
    void chooseAsset() override;
    QString repository() const override;
    qint64 maxAssetSize() const override;
    QString releaseVersion(const QString &tagName) const override;
    QString versionFromAnswer(const QString &output) const override;
    QList<Companion> companions() const override;
    void verify() override;
    void prepareProgram() override;
    bool selfTestPassed(const QString &output, QString *reason) const override;

private:
    std::unique_ptr<ZipToolExtract> unpack_;
};

// "deno-x86_64-unknown-linux-gnu.zip" or the arm64 build.
QString runtimeAssetName();
