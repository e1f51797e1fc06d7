/*
 * Supplies the extractor-specific steps of a ToolUpdate for the yt-dlp/yt-dlp releases.
 * chooseAsset runs the configured Python with --version and picks the zipapp for 3.10 or later,
 * otherwise the standalone build for the CPU. verify checks the signature over the SHA2-256SUMS
 * companion against a keyring, then the asset's checksum listed there. prepareProgram makes the
 * staged file executable and hands it on. selfTestPassed requires the new program's first printed
 * line to equal the release version.
 */
#include "tools/ExtractorUpdate.h"

#include "platform/ChildSpawn.h"
#include "tools/SignatureCheck.h"
#include "tools/VersionRun.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#include <sys/stat.h>

namespace {

const QString kSums = QStringLiteral("SHA2-256SUMS");
const QString kSignature = QStringLiteral("SHA2-256SUMS.sig");
const QString kZipapp = QStringLiteral("yt-dlp");
constexpr int kPythonCheckMs = 10000;

// "Python 3.11.2" at 3.10 or later.
bool pythonRunsZipapp(const QString &answer)
{
    static const QRegularExpression version(QStringLiteral("^Python (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = version.match(answer.trimmed());
    // Only the major and minor numbers are read. "Python 3.9.18" compares {3, 9} with {3, 10} and
    // is refused, while "Python 3.11.2" is accepted.
    return match.hasMatch() && compareVersions({match.captured(1).toInt(), match.captured(2).toInt()}, {3, 10}) >= 0;
}

} // namespace

QString standaloneExtractorAsset()
{
    // Any architecture other than arm64 gets "yt-dlp_linux".
    return QSysInfo::currentCpuArchitecture() == QLatin1String("arm64") ? QStringLiteral("yt-dlp_linux_aarch64")
                                                                        : QStringLiteral("yt-dlp_linux");
}

ExtractorUpdate::ExtractorUpdate(const ToolUpdateOptions &options, QObject *parent)
    : ToolUpdate(ManagedTool::Extractor, options, parent)
{
}

ExtractorUpdate::~ExtractorUpdate() = default;

QString ExtractorUpdate::shippedKeyring()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/yt-dlp-release-signing.gpg");
}

void ExtractorUpdate::chooseAsset()
{
    pythonCheck_ = std::make_unique<VersionRun>();
    pythonCheck_->TimeoutMs = kPythonCheckMs;
    pythonCheck_->OnEnd = [this](VersionRun *, const VersionAnswer &answer) {
        // A Python that fails to start, exits non-zero or prints another text leads to the
        // standalone asset. This check never fails the update itself.
        const bool zipapp = answer.ran && answer.exitCode == 0 && pythonRunsZipapp(answer.output);
        assetChosen(zipapp ? kZipapp : standaloneExtractorAsset());
    };
    pythonCheck_->Start({options().python, QStringLiteral("--version")});
}

QString ExtractorUpdate::repository() const
{
    return QStringLiteral("yt-dlp/yt-dlp");
}

qint64 ExtractorUpdate::maxAssetSize() const
{
    return kMaxSize;
}

QString ExtractorUpdate::releaseVersion(const QString &tagName) const
{
    // A tag that starts with "v" or is not a dotted version is refused with an empty string.
    return !tagName.startsWith(u'v') && parseDottedVersion(tagName) ? tagName : QString();
}

QString ExtractorUpdate::versionFromAnswer(const QString &output) const
{
    // Only the first line of the output is read, trimmed.
    const QString first = output.section(u'\n', 0, 0).trimmed();
    return parseDottedVersion(first) ? first : QString();
}

QList<ToolUpdate::Companion> ExtractorUpdate::companions() const
{
    // The sums list and its signature, with 1 MiB and 64 KiB size limits. verify reads the sums as
    // the first fetched companion, so this order must stay.
    return {{kSums, 1024 * 1024, {}}, {kSignature, 64 * 1024, {}}};
}

void ExtractorUpdate::verify()
{
    signatureCheck_ = std::make_unique<SignatureCheck>();
    signatureCheck_->OnEnd = [this](SignatureCheck *, const ToolOutcome &outcome) {
        if (!outcome.ok()) {
            fail(outcome.failure, outcome.reason);
            return;
        }
        // The checksum is looked up only after the signature over the sums file has passed. It is
        // found under the asset's name in the fetched sums text.
        if (checksumMatches(checksumFor(fetchedCompanions().at(0).content, assetName())))
            verified();
    };
    // An empty keyring option falls back to the keyring file next to the running program.
    const QString keyring = options().keyring.isEmpty() ? shippedKeyring() : options().keyring;
    signatureCheck_->Start(keyring, stagedPath(kSignature), stagedPath(kSums));
}

void ExtractorUpdate::prepareProgram()
{
    // Executable only now that it is verified, through the descriptor it was written by.
    if (::fchmod(assetFd(), 0700) != 0) {
        fail(ToolFailure::Install, QStringLiteral("cannot make the new extractor executable: %1").arg(systemErrorMessage(errno)));
        return;
    }
    closeAsset();
    programReady(QString::fromLatin1(kAssetFileName));
}

bool ExtractorUpdate::selfTestPassed(const QString &output, QString *reason) const
{
    // The first printed line must equal the release version exactly. The failure reason quotes at
    // most 80 characters of it.
    const QString printed = output.section(u'\n', 0, 0).trimmed();
    if (printed == version())
        return true;
    *reason = QStringLiteral("the new extractor reports version \"%1\" instead of the release's %2").arg(printed.left(80), version());
    return false;
}
