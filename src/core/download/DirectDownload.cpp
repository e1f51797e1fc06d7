#include "download/DirectDownload.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>

namespace {

QString makePrivateFolderIn(const QString &folder)
{
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".vellora-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return withFinalSeparator(QFile::decodeName(pattern));
}

// renameat2 with RENAME_NOREPLACE: fails with EEXIST instead of replacing the target.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

} // namespace

QString uniqueFilePath(const QString &folder, const QString &fileName)
{
    const QString base = withFinalSeparator(folder);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString name = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    QString path = base + fileName;
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + name + QStringLiteral(" (%1)").arg(n) + extension;
    return path;
}

QString moveWithoutReplacing(const QString &source, const QString &folder, const QString &fileName)
{
    QString staged = source;
    QString stagingFolder;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = uniqueFilePath(folder, fileName);
        const int error = renameNoReplace(staged, target);
        if (error == 0) {
            if (!stagingFolder.isEmpty())
                QDir(stagingFolder).removeRecursively();
            return target;
        }
        if (error == EEXIST)
            continue; // the name was taken meanwhile: the next unique one
        if (error != EXDEV || !stagingFolder.isEmpty())
            break;
        // Another file system: a complete copy beside the target first, then the same rename.
        stagingFolder = makePrivateFolderIn(withFinalSeparator(folder));
        if (stagingFolder.isEmpty())
            break;
        staged = stagingFolder + QFileInfo(source).fileName();
        if (!QFile::copy(source, staged))
            break;
    }
    if (!stagingFolder.isEmpty())
        QDir(stagingFolder).removeRecursively();
    return {};
}

DirectDownload::DirectDownload(QObject *parent) : QObject(parent)
{
    for (THTTPGet *getter : {&HTTPGet1, &HTTPGet2}) {
        getter->Agent = THTTPGet::kDownloadAgent;
        getter->BinaryData = false;
        getter->UseCache = false;
        getter->WaitThread = false;
    }
    HTTPGet1.OnProgress = [this](THTTPGet *, qint64 total, qint64 readed) {
        if (running_ && OnProgress)
            OnProgress(total, readed);
    };
    HTTPGet1.OnDoneFile = [this](THTTPGet *, const QString &, qint64) { videoEnded(true); };
    HTTPGet1.OnError = [this](THTTPGet *) { videoEnded(false); };
    HTTPGet2.OnDoneFile = [this](THTTPGet *, const QString &, qint64) { audioEnded(true); };
    HTTPGet2.OnError = [this](THTTPGet *) { audioEnded(false); };
}

DirectDownload::~DirectDownload()
{
    HTTPGet1.Abort();
    HTTPGet2.Abort();
    if (!jobFolder_.isEmpty())
        QDir(jobFolder_).removeRecursively();
}

bool DirectDownload::IsFetchableUrl(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool DirectDownload::IsVideoContainerExtension(const QString &extension)
{
    static const QStringList containers = {QStringLiteral(".mp4"), QStringLiteral(".webm"), QStringLiteral(".3gp"),
                                           QStringLiteral(".flv"), QStringLiteral(".mkv"), QStringLiteral(".m4v"),
                                           QStringLiteral(".mov")};
    return containers.contains(extension, Qt::CaseInsensitive);
}

bool DirectDownload::Start(const QString &videoUrl, const QString &audioUrl, const QString &downloadFolder,
                           const QString &fileName)
{
    if (started_ || !IsFetchableUrl(videoUrl) || (!audioUrl.isEmpty() && !IsFetchableUrl(audioUrl)))
        return false;
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"."_qs || fileName == u".."_qs)
        return false;
    downloadFolder_ = withFinalSeparator(downloadFolder);
    if (downloadFolder_.isEmpty() || !QDir().mkpath(downloadFolder_))
        return false;
    jobFolder_ = makePrivateFolderIn(downloadFolder_);
    if (jobFolder_.isEmpty())
        return false;
    started_ = true;
    running_ = true;
    fileName_ = fileName;
    finalPath_ = uniqueFilePath(downloadFolder_, fileName_);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    videoFile_ = jobFolder_ + QStringLiteral("Video") + (dot > 0 ? fileName.mid(dot) : QString());
    audioFile_ = jobFolder_ + QStringLiteral("Audio.mp4");

    DescargaCancelada = false;
    ErrorDownload = false;
    ErrorDownload2 = false;
    DescargaTerminada = false;
    DescargaTerminada2 = true;
    audioExpected_ = !audioUrl.isEmpty();

    HTTPGet1.URL = videoUrl;
    HTTPGet1.FileName = videoFile_;
    videoOpen_ = true;
    HTTPGet1.GetFile();
    if (audioExpected_) {
        DescargaTerminada2 = false;
        HTTPGet2.URL = audioUrl;
        HTTPGet2.FileName = audioFile_;
        audioOpen_ = true;
        HTTPGet2.GetFile();
    }
    return true;
}

void DirectDownload::Cancel()
{
    if (!running_)
        return;
    DescargaCancelada = true;
    HTTPGet1.Abort();
    if (audioExpected_)
        HTTPGet2.Abort();
    end(Outcome::Canceled);
}

void DirectDownload::Retarget(const QString &downloadFolder)
{
    if (!running_)
        return;
    downloadFolder_ = withFinalSeparator(downloadFolder);
    finalPath_ = uniqueFilePath(downloadFolder_, fileName_);
}

void DirectDownload::Retire()
{
    OnProgress = nullptr;
    OnWaitingForAudio = nullptr;
    OnEnded = nullptr;
    retiring_ = true;
    Cancel();
    if (!transfersOpen())
        deleteLater();
}

void DirectDownload::videoEnded(bool ok)
{
    videoOpen_ = false;
    (ok ? DescargaTerminada : ErrorDownload) = true;
    if (!running_) {
        removeJobFolderWhenIdle();
        return;
    }
    if (!audioExpected_ || ErrorDownload2 || DescargaTerminada2)
        joinIfBothEnded();
    else if (OnWaitingForAudio)
        OnWaitingForAudio();
}

void DirectDownload::audioEnded(bool ok)
{
    audioOpen_ = false;
    (ok ? DescargaTerminada2 : ErrorDownload2) = true;
    if (!running_) {
        removeJobFolderWhenIdle();
        return;
    }
    if (ErrorDownload || DescargaTerminada)
        joinIfBothEnded();
}

void DirectDownload::joinIfBothEnded()
{
    if (ErrorDownload || ErrorDownload2) {
        end(Outcome::Error);
        return;
    }
    if (audioExpected_) {
        end(Outcome::Assemble);
        return;
    }
    if (QFileInfo(videoFile_).size() <= 0) {
        end(Outcome::Error);
        return;
    }
    const QString placed = moveWithoutReplacing(videoFile_, downloadFolder_, fileName_);
    if (placed.isEmpty()) {
        end(Outcome::Error);
        return;
    }
    finalPath_ = placed;
    end(Outcome::Done);
}

bool DirectDownload::PlaceFinishedFile(const QString &assembledFile)
{
    if (QFileInfo(assembledFile).size() <= 0)
        return false;
    const QString placed = moveWithoutReplacing(assembledFile, downloadFolder_, fileName_);
    if (placed.isEmpty())
        return false;
    finalPath_ = placed;
    removeJobFolderWhenIdle();
    return true;
}

void DirectDownload::end(Outcome outcome)
{
    running_ = false;
    // An assembly still needs the two files; everything else leaves nothing behind.
    if (outcome != Outcome::Assemble)
        removeJobFolderWhenIdle();
    if (OnEnded)
        OnEnded(outcome);
}

void DirectDownload::removeJobFolderWhenIdle()
{
    if (transfersOpen())
        return;
    if (!jobFolder_.isEmpty())
        QDir(jobFolder_).removeRecursively();
    jobFolder_.clear();
    if (retiring_)
        deleteLater();
}
