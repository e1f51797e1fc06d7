/*
 * Supplies the deno-specific steps of a ToolUpdate: the zip for the processor, the repository, the
 * size caps, how a tag and the program's answer give a version, the .sha256sum companion, checksum
 * verification, unpacking into the staging folder and the minimum-version self-test. ToolUpdate
 * calls these overrides. verify calls verified only on a matching checksum, and prepareProgram
 * reports programReady or fail when the unpack ends.
 */
#include "tools/RuntimeInstall.h"

#include "tools/ZipToolExtract.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace {

const QString kChecksumSuffix = QStringLiteral(".sha256sum");

} // namespace

QString runtimeAssetName()
{
    // Only an arm64 processor gets the aarch64 build; every other architecture gets the x86_64
    // zip.
    return QSysInfo::currentCpuArchitecture() == QLatin1String("arm64") ? QStringLiteral("deno-aarch64-unknown-linux-gnu.zip")
                                                                        : QStringLiteral("deno-x86_64-unknown-linux-gnu.zip");
}

RuntimeInstall::RuntimeInstall(const ToolUpdateOptions &options, QObject *parent)
    : ToolUpdate(ManagedTool::Runtime, options, parent)
{
}

RuntimeInstall::~RuntimeInstall() = default;

void RuntimeInstall::chooseAsset()
{
    assetChosen(runtimeAssetName());
}

QString RuntimeInstall::repository() const
{
    return QStringLiteral("denoland/deno");
}

qint64 RuntimeInstall::maxAssetSize() const
{
    return kMaxSize;
}

QString RuntimeInstall::releaseVersion(const QString &tagName) const
{
    // A tag that parseDottedVersion rejects gives an empty version. An accepted one loses a
    // leading v, so "v2.5.6" becomes "2.5.6".
    return parseDottedVersion(tagName) ? (tagName.startsWith(u'v') ? tagName.mid(1) : tagName) : QString();
}

QString RuntimeInstall::versionFromAnswer(const QString &output) const
{
    // "deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)"
    static const QRegularExpression first(QStringLiteral("^deno (\\d+\\.\\d+\\.\\d+)\\b"));
    // Output that does not begin with "deno " and three dotted numbers gives an empty string.
    return first.match(output.trimmed()).captured(1);
}

QList<ToolUpdate::Companion> RuntimeInstall::companions() const
{
    return {{assetName() + kChecksumSuffix, 64 * 1024, {}}};
}

void RuntimeInstall::verify()
{
    // at(0) is the .sha256sum file, the only companion listed. Its line for the asset's name gives
    // the expected checksum, and only a match calls verified().
    if (checksumMatches(checksumFor(fetchedCompanions().at(0).content, assetName())))
        verified();
}

void RuntimeInstall::prepareProgram()
{
    // Held in a member so the extraction outlives this call. Its OnEnd reports programReady with
    // the runtime's name or passes the failure on.
    unpack_ = std::make_unique<ZipToolExtract>();
    unpack_->OnEnd = [this](ZipToolExtract *, const ToolOutcome &outcome) {
        if (outcome.ok())
            programReady(ToolsFolder::kRuntimeName);
        else
            fail(outcome.failure, outcome.reason);
    };
    unpack_->Start(assetFd(), ToolsFolder::kRuntimeName, kMaxUnpackedSize, staging().fd(), ToolsFolder::kRuntimeName);
}

bool RuntimeInstall::selfTestPassed(const QString &output, QString *reason) const
{
    const QString found = versionFromAnswer(output);
    const std::optional<QList<int>> parsed = parseDottedVersion(found);
    // "deno 2.2.9" parses to {2, 2, 9}, which compares below {2, 3, 0} and fails with that version
    // in the reason. Output with no version fails with the "does not report" reason.
    if (parsed && compareVersions(*parsed, kMinimumVersion) >= 0)
        return true;
    *reason = found.isEmpty() ? QStringLiteral("the new deno does not report its version")
                              : QStringLiteral("the new deno reports version %1, older than 2.3.0").arg(found);
    return false;
}
