/*
 * Fetches a small version descriptor over HTTP into a private cache file, judges it against the
 * running version and reports the verdict once. evaluateUpdateDescriptor is a pure judgement that
 * finish applies to the fetched bytes. TUpdateCheck drives a THTTPGet whose progress, done and
 * error callbacks all lead to finish, which removes the file and drops the getter. A file-wide
 * pointer to the one abandoned check still winding down lets a later Start wait for that check's
 * fetchEnded signal, so two fetches never write the descriptor path at once.
 */
#include "update/UpdateCheck.h"

#include "http/HTTPGet.h"
#include "settings/IniDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

const QString kInfo = QStringLiteral("Info");
const QString kNumberKey = QStringLiteral("AppCurrentVersionNumber");
const QString kTextKey = QStringLiteral("AppCurrentVersionText");
const QString kYearKey = QStringLiteral("AppCurrentYear");
const QString kLinkKey = QStringLiteral("AppDownloadLink");

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The check whose abandoned fetch still writes the descriptor file (GUI thread only).
QPointer<TUpdateCheck> &windingDownCheck()
{
    // A QPointer clears itself when its check is destroyed, so a freed check is never returned
    // from here.
    static QPointer<TUpdateCheck> check;
    return check;
}

} // namespace

// Every early return gives the default verdict, whose outcome stays Undecided. The size test comes
// before parsing. Example: with own number 2011119, a descriptor number of 2011120 gives
// UpdateAvailable, 2011119 gives UpToDate, and "2.0" fails toLongLong and stays Undecided.
UpdateVerdict evaluateUpdateDescriptor(const QByteArray &bytes, qint64 ownVersionNumber)
{
    UpdateVerdict verdict;
    if (bytes.size() > kDescriptorSizeLimit)
        return verdict;
    const IniDocument descriptor = IniDocument::parse(bytes);
    for (const QString &key : {kNumberKey, kTextKey, kYearKey, kLinkKey}) {
        if (!descriptor.hasValue(kInfo, key))
            return verdict;
    }
    bool isNumber = false;
    const qint64 number = descriptor.value(kInfo, kNumberKey).toLongLong(&isNumber, 10);
    if (!isNumber)
        return verdict;
    verdict.outcome = number > ownVersionNumber ? UpdateOutcome::UpdateAvailable : UpdateOutcome::UpToDate;
    verdict.versionText = descriptor.value(kInfo, kTextKey);
    verdict.year = descriptor.value(kInfo, kYearKey);
    // A link that is no http or https address still leaves the verdict decided; only downloadLink
    // stays empty.
    const QString link = descriptor.value(kInfo, kLinkKey);
    if (isWebAddress(link))
        verdict.downloadLink = link;
    return verdict;
}

// Every dot is stripped and the rest is read as base 10; any other non-digit, or empty text, fails
// the conversion and gives 0.
qint64 versionNumberOf(const QString &dottedVersion)
{
    QString digits = dottedVersion;
    digits.remove(u'.');
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok, 10);
    return ok ? number : 0;
}

QString updateDescriptorUrl(const SiteAddresses &sites)
{
    return sites.updateBase + QStringLiteral("/download/VL.currver");
}

// A folder of its own inside the cache folder: a download job's cache clean-up deletes the cache
// folder's files, and must not delete the descriptor while a check reads it.
QString updateDescriptorPath(const AppFolders &folders)
{
    // cacheFolder is joined without a separator, so the result depends on it already ending in
    // one.
    return folders.cacheFolder + QStringLiteral("Update/vlup.currver");
}

TUpdateCheck::TUpdateCheck(UpdateCheckSettings settings, QObject *parent)
    : QObject(parent), settings_(std::move(settings))
{
}

// Only a check whose fetch still runs owns the descriptor file: a finished or abandoned check
// freed later must not remove the file of a check that has started since.
TUpdateCheck::~TUpdateCheck()
{
    // getter_ is non-null only between beginFetch and finish. The file is removed only after the
    // getter is gone, so the fetch cannot write it again afterwards.
    if (!getter_)
        return;
    delete getter_; // aborts the fetch and waits for its worker
    getter_ = nullptr;
    QFile::remove(settings_.descriptorPath);
}

void TUpdateCheck::Start()
{
    // An abandoned check is already winding down or queued for deletion and cannot be restarted.
    if (running_ || abandoned_)
        return;
    running_ = true;
    TUpdateCheck *previous = windingDownCheck().data();
    // running_ is already true, so a second Start returns early while this check waits. beginFetch
    // runs once, and only when the earlier check's finish emits fetchEnded.
    if (previous && previous != this) {
        connect(previous, &TUpdateCheck::fetchEnded, this, &TUpdateCheck::beginFetch, Qt::SingleShotConnection);
        return;
    }
    beginFetch();
}

void TUpdateCheck::beginFetch()
{
    oversized_ = false;
    // Any stale file goes before the folder is made private, so the fetch starts with no file.
    QFile::remove(settings_.descriptorPath);
    if (!ensurePrivateFolder(QFileInfo(settings_.descriptorPath).absolutePath() + u'/')) {
        // Queued, so finish and OnFinished never run inside the caller's Start.
        QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    getter_ = new THTTPGet(this);
    getter_->URL = settings_.descriptorUrl;
    getter_->FileName = settings_.descriptorPath;
    getter_->UseCache = false;
    // Aborting from progress leads on to finish, and oversized_ makes it ignore whatever was
    // written. Example: a 70000-byte body passes the 65536-byte limit and is dropped.
    getter_->OnProgress = [this](THTTPGet *sender, qint64 totalSize, qint64 readed) {
        if (totalSize > kDescriptorSizeLimit || readed > kDescriptorSizeLimit) {
            oversized_ = true;
            sender->Abort();
        }
    };
    getter_->OnDoneFile = [this](THTTPGet *, const QString &, qint64) { finish(true); };
    getter_->OnError = [this](THTTPGet *) { finish(false); };
    getter_->GetFile();
}

void TUpdateCheck::finish(bool transferred)
{
    UpdateVerdict verdict;
    if (transferred && !oversized_ && !abandoned_) {
        QFile descriptor(settings_.descriptorPath);
        // The size is checked again on the file itself. read asks for one byte past the limit, so
        // a file that grew after size() still fails evaluate's size test.
        if (descriptor.open(QIODevice::ReadOnly) && descriptor.size() <= kDescriptorSizeLimit)
            verdict = evaluateUpdateDescriptor(descriptor.read(kDescriptorSizeLimit + 1), settings_.ownVersionNumber);
    }
    QFile::remove(settings_.descriptorPath);
    if (getter_) {
        getter_->deleteLater();
        getter_ = nullptr;
    }
    // State is cleared and the slot released before fetchEnded, so a waiting check's beginFetch
    // starts with this file already gone.
    running_ = false;
    if (windingDownCheck() == this)
        windingDownCheck() = nullptr;
    Q_EMIT fetchEnded();
    // Abandon has already cleared OnFinished. Instead of reporting, the check frees itself here.
    if (abandoned_) {
        deleteLater();
        return;
    }
    if (OnFinished)
        OnFinished(verdict);
}

void TUpdateCheck::Abandon()
{
    abandoned_ = true;
    OnFinished = nullptr;
    // The application frees a check that cannot wind down before it ends.
    setParent(QCoreApplication::instance());
    // With no fetch running (never started, or still waiting for an earlier check) there is
    // nothing to wind down, so the check frees itself at once.
    if (!getter_) {
        running_ = false;
        deleteLater();
        return;
    }
    // Registered before Abort, so a check started meanwhile waits for this one's fetchEnded. When
    // the aborted fetch ends in finish, finish clears the slot and deletes this check.
    windingDownCheck() = this;
    getter_->Abort();
}
