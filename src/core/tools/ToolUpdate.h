#pragma once

#include "tools/FolderHandle.h"
#include "tools/StagingFolder.h"
#include "tools/ToolOutcome.h"
#include "tools/ToolRelease.h"
#include "tools/ToolsFolder.h"
#include "tools/ToolsState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AssetFetch;
class VersionRun;

// What an update or install works with; tests and vellora-tool point it elsewhere.
struct ToolUpdateOptions {
    ToolsFolder folder = ToolsFolder::forUser();
    ReleaseSource source = ReleaseSource::standard();
    QString keyring;                  // binary keyring of the release-signing key (extractor only)
    int stallTimeoutSeconds = 60;     // a transfer without a byte for this long fails
    int selfTestTimeoutMs = 30000;
    QString versionInUse;             // the tool's version now; empty: asked of the managed tool
    bool verifyOnly = false;          // stop after the checks: no self-test, nothing installed
    QString python = QStringLiteral("python3");
};

// One update of a managed tool, asynchronous and streamed to disk: read the latest release,
// refuse one that is not newer than the version in use, download into a private staging folder,
// verify, self-test and move into place keeping the former version as NAME.previous. Any
// failure leaves the tools as they were and says which step failed and why. Progress and the
// one end report come on the owner's thread. Destroying an update stops it: its transfers and
// children end, its staging folder goes and the tools stay as they were. ExtractorUpdate and
// RuntimeInstall say what is fetched and how it is checked.
class ToolUpdate : public QObject {
    Q_OBJECT
public:
    ~ToolUpdate() override;

    std::function<void(ToolUpdate *sender, ToolPhase phase, qint64 done, qint64 total)> OnProgress;
    std::function<void(ToolUpdate *sender, const ToolOutcome &outcome)> OnEnd;

    void Start();
    bool IsRunning() const { return running_; }
    ManagedTool tool() const { return tool_; }

protected:
    ToolUpdate(ManagedTool tool, const ToolUpdateOptions &options, QObject *parent);

    // A file that comes with the release: fetched into the staging folder and kept in memory.
    struct Companion {
        QString assetName;
        qint64 maxSize = 0;
        QByteArray content;
    };

    // Decides the release's main file; calls assetChosen(name) or fail(...).
    virtual void chooseAsset() = 0;
    virtual QString repository() const = 0;
    virtual qint64 maxAssetSize() const = 0;
    // The version a release tag stands for; empty when the tag is not a version.
    virtual QString releaseVersion(const QString &tagName) const = 0;
    // The version in a tool's --version answer; empty when there is none.
    virtual QString versionFromAnswer(const QString &output) const = 0;
    virtual QList<Companion> companions() const = 0;
    // Checks the staged files; calls verified() or fail(...).
    virtual void verify() = 0;
    // Turns the verified download into the staged program (staging name returned through
    // programReady(name)) or fails.
    virtual void prepareProgram() = 0;
    // Whether the staged program's --version answer is acceptable; the reason when it is not.
    virtual bool selfTestPassed(const QString &output, QString *reason) const = 0;

    void assetChosen(const QString &name);
    void verified();
    void programReady(const QString &stagedName);
    void fail(ToolFailure failure, const QString &reason);
    void progress(ToolPhase phase, qint64 done, qint64 total);

    // The checksum of the main asset in a sums text ("HEX  NAME" or "HEX *NAME" lines, or a
    // lone HEX); empty when it names no such file.
    static QString checksumFor(const QByteArray &sums, const QString &assetName);
    // Compares the downloaded asset's SHA-256 with the expected one and the release's digest.
    bool checksumMatches(const QString &expected);

    const ToolUpdateOptions &options() const { return options_; }
    const StagingFolder &staging() const { return staging_; }
    int assetFd() const { return assetFd_.fd(); }
    // Closes the download: a file still open for writing cannot be run.
    void closeAsset() { assetFd_.reset(); }
    const QString &assetName() const { return assetName_; }
    const QString &version() const { return version_; }
    const QList<Companion> &fetchedCompanions() const { return companions_; }
    // The staging path of a fetched file, for programs that check it.
    QString stagedPath(const QString &name) const { return staging_.path() + name; }
    static constexpr char kAssetFileName[] = "download";

private:
    void learnVersionInUse();
    void fetchRelease();
    void releaseRead();
    void judgeVersions(const QString &inUse);
    void fetchCompanion(qsizetype index);
    void fetchAsset();
    void selfTest(const QString &stagedName);
    void install(const QString &stagedName, const QString &testedVersion);
    void finish(const ToolOutcome &outcome);
    AssetFetch &newFetch();
    VersionRun &newRun();
    int toolFolderFd() const;
    QString toolName() const;

    ManagedTool tool_;
    ToolUpdateOptions options_;
    bool running_ = false;
    bool ended_ = false; // the end is decided; later reports of parts still running are ignored
    QByteArray releaseJson_;
    bool releaseArrived_ = false;
    FolderHandle tools_;
    FolderHandle runtimeFolder_;
    StagingFolder staging_;
    FolderHandle assetFd_;
    QString assetName_;
    ToolRelease release_;
    const ReleaseAsset *asset_ = nullptr;
    QString version_;
    QList<Companion> companions_;
    QString assetSha256_;
    // Kept until the update ends, so none goes away while it reports.
    std::vector<std::unique_ptr<AssetFetch>> fetches_;
    std::vector<std::unique_ptr<VersionRun>> runs_;
};
