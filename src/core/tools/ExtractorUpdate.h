#pragma once

#include "tools/ToolUpdate.h"

#include <memory>

class SignatureCheck;

// Updates the managed extractor from its latest release: the zipapp "yt-dlp" where python3 is
// 3.10 or later, else the standalone program for the machine. SHA2-256SUMS must carry a good
// signature of the release-signing key, the file must match its line there and the release's
// digest, and the new extractor must print the release's version.
class ExtractorUpdate : public ToolUpdate {
    Q_OBJECT
public:
    explicit ExtractorUpdate(const ToolUpdateOptions &options, QObject *parent = nullptr);
    ~ExtractorUpdate() override;

    // The release-signing key shipped in the application folder, in binary keyring form.
    static QString shippedKeyring();
    static constexpr qint64 kMaxSize = 64 * 1024 * 1024;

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
    std::unique_ptr<VersionRun> pythonCheck_;
    std::unique_ptr<SignatureCheck> signatureCheck_;
};

// The standalone extractor for this machine's processor.
QString standaloneExtractorAsset();
