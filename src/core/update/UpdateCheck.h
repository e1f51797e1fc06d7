#pragma once

#include "platform/AppFolders.h"
#include "sources/SiteAddresses.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class THTTPGet;

enum class UpdateOutcome { Undecided, UpToDate, UpdateAvailable };

// What a version descriptor says about the running version.
struct UpdateVerdict {
    UpdateOutcome outcome = UpdateOutcome::Undecided;
    QString versionText;
    QString year;
    QString downloadLink; // empty unless the descriptor names an http or https address
};

// A descriptor is a few lines; anything larger is not one and is not read.
inline constexpr qint64 kDescriptorSizeLimit = 64 * 1024;

// Judges a descriptor: section "Info" must hold AppCurrentVersionNumber, AppCurrentVersionText,
// AppCurrentYear and AppDownloadLink, and the number must be a whole decimal number; only the
// number decides. Anything else is undecided.
UpdateVerdict evaluateUpdateDescriptor(const QByteArray &bytes, qint64 ownVersionNumber);

// A dotted version written without its dots: "20.1.1.119" gives 2011119.
qint64 versionNumberOf(const QString &dottedVersion);

// Where the descriptor is fetched from and kept for the time of a check.
QString updateDescriptorUrl(const SiteAddresses &sites);
QString updateDescriptorPath(const AppFolders &folders);

struct UpdateCheckSettings {
    QString descriptorUrl;
    QString descriptorPath;
    qint64 ownVersionNumber = 0;
};

// One check for a newer version: fetches the descriptor into its file in the background, judges
// it and reports once through OnFinished on the owner's thread. The descriptor file is removed
// at the end of every check, whatever ended it. Only one fetch writes the descriptor at a time:
// a check started while an abandoned one is still winding down waits for it.
class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit TUpdateCheck(UpdateCheckSettings settings, QObject *parent = nullptr);
    ~TUpdateCheck() override;

    std::function<void(const UpdateVerdict &verdict)> OnFinished;

    // Starts a check; does nothing while one runs.
    void Start();
    bool IsRunning() const { return running_; }

    // For an owner that goes away: the check stops reporting, ends its fetch, removes the
    // descriptor and then frees itself. Never use the check afterwards.
    void Abandon();

Q_SIGNALS:
    // Internal: this check's fetch has ended and its descriptor is gone.
    void fetchEnded();

private:
    void beginFetch();
    void finish(bool transferred);

    UpdateCheckSettings settings_;
    THTTPGet *getter_ = nullptr;
    bool running_ = false;
    bool oversized_ = false;
    bool abandoned_ = false;
};
