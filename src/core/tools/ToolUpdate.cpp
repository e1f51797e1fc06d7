/*
 * Runs one tool update as a chain of asynchronous steps, each started from the callback of the
 * step before. The release description and the subclass's choice of main file are gathered in
 * parallel. Then the release is parsed and checked, the version in use is learned and compared,
 * companions are fetched one by one, and the main file is streamed into staging. The subclass
 * verifies, prepares and self-tests the file, re-entering through verified and programReady,
 * before it is placed. Every path ends in finish, which acts once, removes the staging folder and
 * reports from the event loop.
 */
#include "tools/ToolUpdate.h"

#include "platform/ChildSpawn.h"
#include "tools/AssetFetch.h"
#include "tools/ToolPlacement.h"
#include "tools/VersionRun.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cap on the release description: 4 * 1024 * 1024 = 4,194,304 bytes.
constexpr qint64 kMaxReleaseSize = 4 * 1024 * 1024;

} // namespace

ToolUpdate::ToolUpdate(ManagedTool tool, const ToolUpdateOptions &options, QObject *parent)
    : QObject(parent), tool_(tool), options_(options)
{
}

ToolUpdate::~ToolUpdate() = default;

// Each fetch is owned by fetches_ until the update is destroyed. The returned reference stays
// valid because the vector holds pointers, not the fetches themselves.
AssetFetch &ToolUpdate::newFetch()
{
    fetches_.push_back(std::make_unique<AssetFetch>());
    return *fetches_.back();
}

VersionRun &ToolUpdate::newRun()
{
    runs_.push_back(std::make_unique<VersionRun>());
    return *runs_.back();
}

QString ToolUpdate::toolName() const
{
    return tool_ == ManagedTool::Extractor ? ToolsFolder::kExtractorName : ToolsFolder::kRuntimeName;
}

// The runtime descriptor is valid only after Start has opened the runtime subfolder.
int ToolUpdate::toolFolderFd() const
{
    return tool_ == ManagedTool::Extractor ? tools_.fd() : runtimeFolder_.fd();
}

void ToolUpdate::Start()
{
    // A second Start while running does nothing, including while the end report is still queued.
    if (running_)
        return;
    running_ = true;
    ended_ = false;
    releaseArrived_ = false;
    assetName_.clear();
    asset_ = nullptr;
    QString reason;
    tools_ = options_.folder.open(true, &reason);
    if (tools_.valid() && tool_ == ManagedTool::Runtime)
        runtimeFolder_ = ToolsFolder::openRuntimeFolder(tools_.fd(), true, &reason);
    if (!tools_.valid() || (tool_ == ManagedTool::Runtime && !runtimeFolder_.valid())) {
        fail(ToolFailure::Folder, reason);
        return;
    }
    if (!options_.source.baseAllowed()) {
        fail(ToolFailure::Network, QStringLiteral("the release server %1 is not allowed: plain http only to this computer").arg(options_.source.apiBase));
        return;
    }
    // Staging is created from the tools folder's descriptor; placeStagedTool later renames out of
    // it, which needs one file system.
    if (!staging_.create(tools_.fd(), options_.folder.path(), &reason)) {
        fail(ToolFailure::Folder, reason);
        return;
    }
    progress(ToolPhase::Release, 0, 0);
    // Choosing the file may ask another program; the release is read meanwhile.
    fetchRelease();
    // fetchRelease may already have failed. fail sets ended_ at once, but running_ clears only in
    // the queued report, so both flags are checked before the subclass is asked.
    if (running_ && !ended_)
        chooseAsset();
}

void ToolUpdate::assetChosen(const QString &name)
{
    // The release description and the chosen name may arrive in either order; whichever comes
    // second starts releaseRead.
    assetName_ = name;
    if (releaseArrived_)
        releaseRead();
}

void ToolUpdate::fetchRelease()
{
    AssetFetch &fetch = newFetch();
    fetch.OnEnd = [this](AssetFetch *sender, const ToolOutcome &outcome) {
        if (outcome.ok()) {
            releaseJson_ = sender->Content();
            releaseArrived_ = true;
            if (!assetName_.isEmpty())
                releaseRead();
        } else
            fail(outcome.failure, QStringLiteral("reading the latest release: %1").arg(outcome.reason));
    };
    // The description comes from the release service's own host only.
    const ReleaseSource service{options_.source.apiBase, {QUrl(options_.source.apiBase).host().toLower()}};
    // No file descriptor is given, so the description is kept in memory and read with Content() in
    // the callback above, up to kMaxReleaseSize bytes.
    fetch.Start({options_.source.latestReleaseUrl(repository()), -1, kMaxReleaseSize, service, options_.stallTimeoutSeconds});
}

void ToolUpdate::releaseRead()
{
    QString reason;
    const std::optional<ToolRelease> release = ToolRelease::parse(releaseJson_, &reason);
    if (!release) {
        fail(ToolFailure::Release, reason);
        return;
    }
    release_ = *release;
    version_ = releaseVersion(release_.tagName);
    if (version_.isEmpty()) {
        // The tag is cut to 80 characters so that an odd tag cannot flood the message.
        fail(ToolFailure::Release, QStringLiteral("the release tag \"%1\" is not a version").arg(release_.tagName.left(80)));
        return;
    }
    // asset_ points into release_.assets, which is not reassigned again during this run.
    asset_ = release_.asset(assetName_);
    if (!asset_) {
        fail(ToolFailure::Release, QStringLiteral("the release %1 has no file %2").arg(version_, assetName_));
        return;
    }
    // The advertised size is checked before any download, and the transfer itself is capped at the
    // same limit.
    if (asset_->size > maxAssetSize()) {
        fail(ToolFailure::Size, QStringLiteral("%1 is larger than %2 bytes").arg(assetName_).arg(maxAssetSize()));
        return;
    }
    companions_ = companions();
    // Every companion must be listed before any transfer starts, so an incomplete release fails
    // without downloading.
    for (const Companion &companion : std::as_const(companions_)) {
        if (!release_.asset(companion.assetName)) {
            fail(ToolFailure::Release, QStringLiteral("the release %1 has no file %2").arg(version_, companion.assetName));
            return;
        }
    }
    learnVersionInUse();
}

void ToolUpdate::learnVersionInUse()
{
    // A version given in the options comes first. Otherwise an unusable managed tool counts as no
    // version, and a usable one is asked with --version.
    if (!options_.versionInUse.isEmpty()) {
        judgeVersions(options_.versionInUse);
        return;
    }
    const bool managed = tool_ == ManagedTool::Extractor ? options_.folder.extractorUsable() : options_.folder.runtimeUsable();
    if (!managed) {
        judgeVersions({});
        return;
    }
    VersionRun &run = newRun();
    run.TimeoutMs = options_.selfTestTimeoutMs;
    run.OnEnd = [this](VersionRun *, const VersionAnswer &answer) {
        // A run that did not start or exited non-zero gives an empty version, which judgeVersions
        // treats as unknown.
        judgeVersions(answer.ran && answer.exitCode == 0 ? versionFromAnswer(answer.output) : QString());
    };
    run.Start({tool_ == ManagedTool::Extractor ? options_.folder.extractorPath() : options_.folder.runtimePath(),
               QStringLiteral("--version")});
}

void ToolUpdate::judgeVersions(const QString &inUse)
{
    const std::optional<QList<int>> current = parseDottedVersion(inUse);
    const std::optional<QList<int>> offered = parseDottedVersion(version_);
    // Example: offered 2025.10.22 against 2025.10.22.1 in use gives -1 and is refused. Equal
    // versions finish as up to date without a download. If either side does not parse, the update
    // goes ahead.
    if (current && offered) {
        const int order = ::compareVersions(*offered, *current);
        if (order == 0) {
            ToolOutcome outcome;
            outcome.version = inUse;
            outcome.upToDate = true;
            finish(outcome);
            return;
        }
        if (order < 0) {
            fail(ToolFailure::Downgrade, QStringLiteral("the release %1 is older than %2 in use; an older release is refused").arg(version_, inUse));
            return;
        }
    }
    fetchCompanion(0);
}

void ToolUpdate::fetchCompanion(qsizetype index)
{
    // Companions are fetched strictly one after another; after the last one comes the main asset.
    if (index >= companions_.size()) {
        fetchAsset();
        return;
    }
    const Companion &companion = companions_.at(index);
    FolderHandle file(staging_.createFile(companion.assetName));
    if (!file.valid()) {
        fail(ToolFailure::Folder, QStringLiteral("cannot create %1 for the download: %2").arg(companion.assetName, systemErrorMessage(errno)));
        return;
    }
    AssetFetch &fetch = newFetch();
    // Shared so that the open file lives as long as the callback that writes to it.
    auto handle = std::make_shared<FolderHandle>(std::move(file));
    AssetFetch::Request request{release_.asset(companion.assetName)->url, -1, companion.maxSize, options_.source,
                                options_.stallTimeoutSeconds};
    // Kept in memory for reading, and written out once whole for the programs that check it.
    fetch.OnEnd = [this, index, handle](AssetFetch *sender, const ToolOutcome &outcome) {
        if (!outcome.ok()) {
            fail(outcome.failure, outcome.reason);
            return;
        }
        const QByteArray &content = sender->Content();
        // A short write counts as a failure. fsync makes the file whole on disk before any program
        // reads it.
        if (::write(handle->fd(), content.constData(), size_t(content.size())) != content.size() || ::fsync(handle->fd()) != 0) {
            fail(ToolFailure::DiskFull, QStringLiteral("cannot write %1: %2").arg(companions_.at(index).assetName, systemErrorMessage(errno)));
            return;
        }
        companions_[index].content = content;
        fetchCompanion(index + 1);
    };
    fetch.Start(request);
}

void ToolUpdate::fetchAsset()
{
    // The main file is streamed straight into the staging file named download rather than held in
    // memory.
    assetFd_.reset(staging_.createFile(QString::fromLatin1(kAssetFileName)));
    if (!assetFd_.valid()) {
        fail(ToolFailure::Folder, QStringLiteral("cannot create the download: %1").arg(systemErrorMessage(errno)));
        return;
    }
    progress(ToolPhase::Download, 0, asset_->size);
    AssetFetch &fetch = newFetch();
    fetch.OnProgress = [this](AssetFetch *, qint64 done, qint64 total) { progress(ToolPhase::Download, done, total); };
    fetch.OnEnd = [this](AssetFetch *sender, const ToolOutcome &outcome) {
        if (!outcome.ok()) {
            fail(outcome.failure, outcome.reason);
            return;
        }
        // This is the SHA-256 of the bytes just received, used by checksumMatches and recorded in
        // the state on install.
        assetSha256_ = sender->Sha256();
        progress(ToolPhase::Verify, 0, 0);
        verify();
    };
    fetch.Start({asset_->url, assetFd_.fd(), maxAssetSize(), options_.source, options_.stallTimeoutSeconds});
}

QString ToolUpdate::checksumFor(const QByteArray &sums, const QString &assetName)
{
    // Example: the line "HEX  tool.tar.gz" matches only that name. A lone HEX, with or without one
    // final newline, is at most two lines and is accepted for any name.
    static const QRegularExpression line(QStringLiteral("^([0-9a-fA-F]{64})(?:\\s+\\*?(.+?))?\\s*$"));
    const QStringList lines = QString::fromUtf8(sums).split(u'\n');
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(2);
        if (name == assetName || (name.isEmpty() && lines.size() <= 2))
            return match.captured(1).toLower();
    }
    return {};
}

bool ToolUpdate::checksumMatches(const QString &expected)
{
    // Each check calls fail itself, so a false return only tells the subclass to stop.
    if (expected.isEmpty()) {
        fail(ToolFailure::Checksum, QStringLiteral("the published checksums do not list %1").arg(assetName_));
        return false;
    }
    if (expected != assetSha256_) {
        fail(ToolFailure::Checksum, QStringLiteral("%1 differs from its published checksum").arg(assetName_));
        return false;
    }
    // The service's digest is optional, but when it is present it must agree as well.
    if (!asset_->sha256.isEmpty() && asset_->sha256 != assetSha256_) {
        fail(ToolFailure::Checksum, QStringLiteral("%1 differs from the digest the release service gives").arg(assetName_));
        return false;
    }
    return true;
}

void ToolUpdate::verified()
{
    // With verifyOnly the outcome carries the offered release's version, and nothing is run or
    // installed.
    if (options_.verifyOnly) {
        ToolOutcome outcome;
        outcome.version = version_;
        finish(outcome);
        return;
    }
    prepareProgram();
}

void ToolUpdate::programReady(const QString &stagedName)
{
    selfTest(stagedName);
}

void ToolUpdate::selfTest(const QString &stagedName)
{
    progress(ToolPhase::SelfTest, 0, 0);
    VersionRun &run = newRun();
    run.TimeoutMs = options_.selfTestTimeoutMs;
    run.OnEnd = [this, stagedName](VersionRun *, const VersionAnswer &answer) {
        if (!answer.ran) {
            fail(ToolFailure::SelfTest, QStringLiteral("the new %1: %2").arg(toolName(), answer.failure));
            return;
        }
        if (answer.exitCode != 0) {
            fail(ToolFailure::SelfTest, QStringLiteral("the new %1 ended with exit code %2 when asked its version").arg(toolName()).arg(answer.exitCode));
            return;
        }
        QString reason;
        if (!selfTestPassed(answer.output, &reason)) {
            fail(ToolFailure::SelfTest, reason);
            return;
        }
        // The installed version comes from the new program's own answer, not from the release tag.
        install(stagedName, versionFromAnswer(answer.output));
    };
    run.Start({stagedPath(stagedName), QStringLiteral("--version")});
}

void ToolUpdate::install(const QString &stagedName, const QString &testedVersion)
{
    progress(ToolPhase::Install, 0, 0);
    QString reason;
    if (!placeStagedTool(staging_.fd(), stagedName, toolFolderFd(), toolName(), &reason)) {
        fail(ToolFailure::Install, reason);
        return;
    }
    ToolsState state = ToolsState::read(options_.folder);
    state.installed(tool_, {testedVersion, assetSha256_, QDateTime::currentDateTimeUtc()});
    state.write(options_.folder); // a description only; the tool is in place either way
    ToolOutcome outcome;
    outcome.version = testedVersion;
    finish(outcome);
}

void ToolUpdate::progress(ToolPhase phase, qint64 done, qint64 total)
{
    if (OnProgress)
        OnProgress(this, phase, done, total);
}

void ToolUpdate::fail(ToolFailure failure, const QString &reason)
{
    finish(ToolOutcome::failed(failure, reason));
}

void ToolUpdate::finish(const ToolOutcome &outcome)
{
    // Only the first end counts; later reports from transfers or runs still in flight are dropped.
    if (ended_)
        return;
    ended_ = true;
    assetFd_.reset();
    staging_.remove();
    // Reported from the event loop, so the owner may delete this update from its handler.
    QMetaObject::invokeMethod(this, [this, outcome] {
        // running_ clears only here, so IsRunning stays true until the owner has been told of the
        // end.
        running_ = false;
        if (OnEnd)
            OnEnd(this, outcome);
    }, Qt::QueuedConnection);
}
