#pragma once

#include "http/HTTPGet.h"

#include <QObject>
#include <QString>

#include <functional>

// The transfers of a direct download: the video file (and, when given, an audio file) fetched
// over HTTP by two getters running side by side and joined when both have ended. The files go
// to the working paths the owner names; the download job then places the result under its
// final name. Everything runs on the owner's thread.
class DirectDownload : public QObject {
    Q_OBJECT
public:
    explicit DirectDownload(QObject *parent = nullptr);

    // Only http and https addresses are fetched.
    static bool IsFetchableUrl(const QString &url);
    // The container extensions a second-site file may get (".mp4", ".webm" ...), any letter case.
    static bool IsVideoContainerExtension(const QString &extension);

    // The getters of the two transfers: HTTPGet1 the video, HTTPGet2 the audio.
    THTTPGet HTTPGet1;
    THTTPGet HTTPGet2;

    // The transfers' state: each ended well, or failed (or was aborted).
    bool DescargaCancelada = false;
    bool ErrorDownload = false;
    bool ErrorDownload2 = false;
    bool DescargaTerminada = false;
    bool DescargaTerminada2 = true;

    // Progress of the video transfer: the announced size (0 when none) and the bytes so far; the
    // latest of the getter's reports, once per turn of the event loop.
    std::function<void(qint64 totalSize, qint64 readed)> OnProgress;
    // The video transfer has ended while the audio transfer still runs.
    std::function<void()> OnWaitingForAudio;
    // Once per Start, when both transfers have ended (after a cancel too): whether either failed.
    std::function<void(bool failed)> OnEnded;

    // Starts the transfers into the two working paths (the audio one only with an audio
    // address). False, with nothing started, when an address is not http(s) or transfers of an
    // earlier start are still winding down.
    bool Start(const QString &videoUrl, const QString &audioUrl, const QString &videoFile, const QString &audioFile);
    // Aborts the transfers; OnEnded follows once they have wound down.
    void Cancel();

    bool IsRunning() const { return videoOpen_ || audioOpen_; }
    // The failed transfer's final HTTP status and error text, for the failure's cause.
    int FailureStatus() const { return failureStatus_; }
    const QString &FailureText() const { return failureText_; }

private:
    void passOnProgress();
    void videoEnded(bool ok);
    void audioEnded(bool ok);
    void end();

    void noteFailure(const THTTPGet &getter);

    int failureStatus_ = 0;
    QString failureText_;
    struct Progress {
        qint64 total = 0;
        qint64 readed = 0;
    };
    Progress latestProgress_;
    bool progressPending_ = false;
    bool audioExpected_ = false;
    bool videoOpen_ = false;
    bool audioOpen_ = false;
};
