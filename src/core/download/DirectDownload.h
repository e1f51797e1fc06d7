#pragma once

#include "http/HTTPGet.h"

#include <QObject>
#include <QString>

#include <functional>

// A direct download job: the video file (and, when given, an audio file) fetched over HTTP by
// two getters running side by side, joined when both have ended, and the finished file placed
// in the download folder. Both transfers write into a private hidden folder
// (".vellora-XXXXXX") inside the download folder, so no partial file ever carries the final
// name; a single-stream result is moved to the final name in one step that never replaces an
// existing file. One object runs one job; a restart is a new object. Everything runs on the
// owner's thread.
class DirectDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Done,      // the file is in place under FinalPath()
        Canceled,  // nothing is left under the final name
        Error,     // a transfer failed, or the result is missing or empty
        Assemble,  // both files are in; the owner joins VideoFile() and AudioFile() into FinalPath()
    };

    explicit DirectDownload(QObject *parent = nullptr);
    ~DirectDownload() override;

    // Only http and https addresses are fetched.
    static bool IsFetchableUrl(const QString &url);
    // The container extensions a second-site file may get (".mp4", ".webm" ...), any letter case.
    static bool IsVideoContainerExtension(const QString &extension);

    // The getters of the two transfers: HTTPGet1 the video, HTTPGet2 the audio.
    THTTPGet HTTPGet1;
    THTTPGet HTTPGet2;

    // The transfers' state, as the download window knows it.
    bool DescargaCancelada = false;
    bool ErrorDownload = false;
    bool ErrorDownload2 = false;
    bool DescargaTerminada = false;
    bool DescargaTerminada2 = true;

    // Progress of the video transfer: the announced size (0 when none) and the bytes so far.
    std::function<void(qint64 totalSize, qint64 readed)> OnProgress;
    // The video transfer has ended while the audio transfer still runs.
    std::function<void()> OnWaitingForAudio;
    // Exactly once per Start: at once for a cancel, otherwise when both transfers have ended.
    std::function<void(Outcome outcome)> OnEnded;

    // Starts the job: creates the download folder when missing and a private folder inside it,
    // forms the final path (a unique name in the download folder) and starts the transfers.
    // False, with nothing started, when an address is not http(s), the folders cannot be made,
    // or the job was started before.
    bool Start(const QString &videoUrl, const QString &audioUrl, const QString &downloadFolder,
               const QString &fileName);
    // Aborts the transfers and reports the canceled outcome at once.
    void Cancel();
    // Another download folder for a running job: the final path is formed there again.
    void Retarget(const QString &downloadFolder);
    // Places an assembled file (Outcome::Assemble) under the final name, never replacing a
    // file; false when it cannot.
    bool PlaceFinishedFile(const QString &assembledFile);

    // Lets the object go: it deletes itself, with its private folder, as soon as its transfers
    // have wound down (at once when they have).
    void Retire();

    bool IsRunning() const { return running_; }
    const QString &FinalPath() const { return finalPath_; }
    const QString &VideoFile() const { return videoFile_; }
    const QString &AudioFile() const { return audioFile_; }
    // The private folder of the current job; empty once it is removed.
    const QString &JobFolder() const { return jobFolder_; }

private:
    void videoEnded(bool ok);
    void audioEnded(bool ok);
    void joinIfBothEnded();
    void end(Outcome outcome);
    void removeJobFolderWhenIdle();
    bool transfersOpen() const { return videoOpen_ || audioOpen_; }

    bool started_ = false;
    bool running_ = false;
    bool retiring_ = false;
    bool audioExpected_ = false;
    bool videoOpen_ = false;
    bool audioOpen_ = false;
    QString downloadFolder_;
    QString fileName_;
    QString finalPath_;
    QString jobFolder_;
    QString videoFile_;
    QString audioFile_;
};

// folder + name + extension, or with " (n)" before the extension for the smallest n = 1, 2 ...
// that names no existing file.
QString uniqueFilePath(const QString &folder, const QString &fileName);

// Moves a file to folder + fileName without ever replacing a file: when that name is taken, the
// next unique name is used. A file on another file system is first copied into a private folder
// beside the target. Returns the path it now has, or empty when it could not be moved.
QString moveWithoutReplacing(const QString &source, const QString &folder, const QString &fileName);
