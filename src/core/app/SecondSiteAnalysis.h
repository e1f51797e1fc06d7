#pragma once

#include "platform/AppFolders.h"
#include "sources/SecondSitePage.h"
#include "sources/SiteAddresses.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the analysis of a second-site page hands to the direct download.
struct SecondSiteDownload {
    QString fileName; // the sanitised title and the media file's extension
    QString mediaUrl;
    QString videoId;
    QString title;

    friend bool operator==(const SecondSiteDownload &, const SecondSiteDownload &) = default;
};

// The file a second-site page may have written into the download folder, or nothing: only an
// http or https address with a video container extension is accepted. An empty title becomes
// "Video " + id; the name is cut to the file system's 255 bytes.
std::optional<SecondSiteDownload> secondSiteDownload(const QString &pageId, const QString &title,
                                                     const QString &mediaUrl);

// The second-site branch of the analysis: reads the page's title, then (from a fresh copy of
// the page) its media address, and reports once, on the owner's thread, what to download or
// nothing when the page offers nothing acceptable.
class SecondSiteAnalysis : public QObject {
    Q_OBJECT
public:
    SecondSiteAnalysis(const AppFolders &folders, const SiteAddresses &sites, QObject *parent = nullptr);

    std::function<void(const std::optional<SecondSiteDownload> &download)> OnFinished;
    // Each page copy as a read starts on it, for those who watch the cache folder.
    std::function<void(const QString &copyPath)> OnPageCopy;

    void Start(const QString &pageId);
    bool IsBusy() const { return busy_; }

private:
    void startRead(SecondSitePageRead::Value value);

    SecondSitePageRead read_;
    QString pageId_;
    QString title_;
    bool busy_ = false;
    bool readingMediaUrl_ = false;
};
