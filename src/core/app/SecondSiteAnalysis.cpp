/*
 * Decides what a second-site page may download and reads that page in two passes.
 * secondSiteDownload accepts only a fetchable address with a video container extension and builds
 * the file name from the trimmed title. SecondSiteAnalysis drives one SecondSitePageRead twice,
 * first for the title and then for the media address, with readingMediaUrl_ telling which read has
 * just ended.
 */
#include "app/SecondSiteAnalysis.h"

#include "app/VideoInfoText.h"
#include "download/DirectDownload.h"
#include "formats/FormatCatalogue.h"
#include "platform/TextLines.h"

std::optional<SecondSiteDownload> secondSiteDownload(const QString &pageId, const QString &title,
                                                     const QString &mediaUrl)
{
    // The address and its extension come from the page: nothing but a video file over
    // http(s) may reach the user's folder, never a script or a launcher.
    if (mediaUrl.isEmpty() || !DirectDownload::IsFetchableUrl(mediaUrl))
        return std::nullopt;
    // The extension is checked apart from the address, so an http address that ends in anything
    // other than a video container is refused.
    const QString extension = mediaExtension(mediaUrl);
    if (!DirectDownload::IsVideoContainerExtension(extension))
        return std::nullopt;
    QString shownTitle = trimControlAndBlank(title);
    if (shownTitle.isEmpty())
        shownTitle = QStringLiteral("Video ") + pageId;
    return SecondSiteDownload{variantFileName(shownTitle, extension), mediaUrl, pageId, shownTitle};
}

SecondSiteAnalysis::SecondSiteAnalysis(const AppFolders &folders, const SiteAddresses &sites, QObject *parent)
    : QObject(parent), read_(folders, sites)
{
    read_.OnRead = [this](const QString &value) {
        // The first value read is the title; keeping it and starting the media read turns the
        // single read callback into two steps.
        if (!readingMediaUrl_) {
            title_ = value;
            readingMediaUrl_ = true;
            startRead(SecondSitePageRead::Value::MediaUrl);
            return;
        }
        // busy_ is cleared before the report, so the handler may call Start again.
        busy_ = false;
        const std::optional<SecondSiteDownload> download = secondSiteDownload(pageId_, title_, value);
        if (OnFinished)
            OnFinished(download);
    };
}

void SecondSiteAnalysis::Start(const QString &pageId)
{
    // A Start made while busy is ignored and produces no report of its own.
    if (busy_)
        return;
    busy_ = true;
    pageId_ = pageId;
    title_.clear();
    readingMediaUrl_ = false;
    startRead(SecondSitePageRead::Value::Title);
}

void SecondSiteAnalysis::startRead(SecondSitePageRead::Value value)
{
    read_.Start(pageId_, value);
    // The copy path is read after the read has started and is reported only when it is not empty.
    if (OnPageCopy && !read_.CopyPath().isEmpty())
        OnPageCopy(read_.CopyPath());
}
