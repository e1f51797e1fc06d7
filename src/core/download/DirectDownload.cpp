/*
 * Runs the video transfer and, when an audio address is given, the audio transfer at the same
 * time, each through its own getter whose callbacks lead to videoEnded and audioEnded. The
 * DescargaTerminada and Error flags record how each side ended and decide when OnEnded fires. The
 * first failure's status and text are kept for the diagnosis. Progress reports are coalesced
 * through one queued call, so a burst of reports reaches the owner as a single call with the
 * newest numbers.
 */
#include "download/DirectDownload.h"

#include <QStringList>

DirectDownload::DirectDownload(QObject *parent) : QObject(parent)
{
    for (THTTPGet *getter : {&HTTPGet1, &HTTPGet2}) {
        getter->Agent = THTTPGet::kDownloadAgent;
        getter->BinaryData = false;
        getter->UseCache = false;
    }
    // A fast transfer reports every few kilobytes; the owner hears the latest report once per
    // turn of its event loop, so that showing progress never limits the transfer.
    HTTPGet1.OnProgress = [this](THTTPGet *, qint64 total, qint64 readed) {
        latestProgress_ = {total, readed};
        // While a passOnProgress call is already queued, a newer report only overwrites
        // latestProgress_, so that queued call delivers the newest numbers.
        if (progressPending_)
            return;
        progressPending_ = true;
        QMetaObject::invokeMethod(this, [this] { passOnProgress(); }, Qt::QueuedConnection);
    };
    HTTPGet1.OnDoneFile = [this](THTTPGet *, const QString &, qint64) { videoEnded(true); };
    HTTPGet1.OnError = [this](THTTPGet *sender) {
        noteFailure(*sender);
        videoEnded(false);
    };
    HTTPGet2.OnDoneFile = [this](THTTPGet *, const QString &, qint64) { audioEnded(true); };
    HTTPGet2.OnError = [this](THTTPGet *sender) {
        noteFailure(*sender);
        audioEnded(false);
    };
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

bool DirectDownload::Start(const QString &videoUrl, const QString &audioUrl, const QString &videoFile,
                           const QString &audioFile)
{
    if (!IsFetchableUrl(videoUrl) || (!audioUrl.isEmpty() && !IsFetchableUrl(audioUrl)))
        return false;
    // A getter still inside its end report, or winding down after an abort, would ignore GetFile.
    if (IsRunning() || HTTPGet1.IsBusy() || HTTPGet2.IsBusy())
        return false;
    DescargaCancelada = false;
    progressPending_ = false;
    failureStatus_ = 0;
    failureText_.clear();
    ErrorDownload = false;
    ErrorDownload2 = false;
    DescargaTerminada = false;
    // With no audio transfer DescargaTerminada2 stays true, so videoEnded sees the audio side as
    // already ended and calls end by itself.
    DescargaTerminada2 = true;
    audioExpected_ = !audioUrl.isEmpty();

    HTTPGet1.URL = videoUrl;
    HTTPGet1.FileName = videoFile;
    videoOpen_ = true;
    HTTPGet1.GetFile();
    if (audioExpected_) {
        DescargaTerminada2 = false;
        HTTPGet2.URL = audioUrl;
        HTTPGet2.FileName = audioFile;
        audioOpen_ = true;
        HTTPGet2.GetFile();
    }
    return true;
}

void DirectDownload::Cancel()
{
    if (!IsRunning())
        return;
    DescargaCancelada = true;
    HTTPGet1.Abort();
    if (audioExpected_)
        HTTPGet2.Abort();
}

void DirectDownload::passOnProgress()
{
    // videoEnded may deliver the pending report before its queued call runs; the cleared flag then
    // makes that later queued call do nothing.
    if (!progressPending_)
        return;
    progressPending_ = false;
    if (OnProgress)
        OnProgress(latestProgress_.total, latestProgress_.readed);
}

void DirectDownload::videoEnded(bool ok)
{
    passOnProgress(); // the last report comes before the end
    videoOpen_ = false;
    (ok ? DescargaTerminada : ErrorDownload) = true;
    // Example: the video ends while the audio still runs, so neither audio flag is set and
    // OnWaitingForAudio fires; when the audio then ends, audioEnded sees DescargaTerminada or
    // ErrorDownload set and calls end, so OnEnded comes once.
    if (!audioExpected_ || ErrorDownload2 || DescargaTerminada2)
        end();
    else if (OnWaitingForAudio)
        OnWaitingForAudio();
}

void DirectDownload::audioEnded(bool ok)
{
    audioOpen_ = false;
    (ok ? DescargaTerminada2 : ErrorDownload2) = true;
    if (ErrorDownload || DescargaTerminada)
        end();
}

void DirectDownload::noteFailure(const THTTPGet &getter)
{
    // A failure is kept once either its status or its text is set; a getter reporting status 0 and
    // an empty text leaves room for the other getter's failure.
    if (failureStatus_ != 0 || !failureText_.isEmpty())
        return; // the first failure is the cause
    failureStatus_ = getter.LastStatus();
    failureText_ = getter.LastError();
}

void DirectDownload::end()
{
    // OnEnded gets whether either side set its Error flag; DescargaCancelada is not passed on, so
    // the owner reads it itself.
    if (OnEnded)
        OnEnded(ErrorDownload || ErrorDownload2);
}
