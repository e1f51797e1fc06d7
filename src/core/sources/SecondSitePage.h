#pragma once

#include "platform/AppFolders.h"
#include "sources/SiteAddresses.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class THTTPGet;

// The 72 replace-all steps that turn the second site's title entities into characters, in their
// fixed order. Each step replaces every match in one left-to-right pass and does not rescan
// what it inserted, so "&amp;" (replaced at two steps) undoes exactly two levels of escaping.
QString decodeSecondSiteEntities(QString title);

// A saved page as lines: a leading byte-order mark is dropped, the rest decoded as UTF-8, and
// CR LF, CR and LF each end a line.
QStringList secondSitePageLines(const QByteArray &page);

// The first line with "html5player.setVideoTitle('" and a closing "'" after it gives the title,
// entity-decoded and trimmed; empty when no line does.
QString secondSiteTitle(const QStringList &lines);

// The first line with "html5player.setVideoUrlHigh('" and a closing "'" gives the address of the
// video file in high quality, trimmed, not decoded; empty when no line does.
QString secondSiteMediaUrl(const QStringList &lines);

// A page is a few hundred kilobytes; a fetch of a longer one fails and nothing is read.
inline constexpr qint64 kSecondSitePageSizeLimit = 8 * 1024 * 1024;

// Reads one value from a second-site page: the page is fetched into a temporary copy of its
// own in the cache folder ("~" + six digits + ".tmp"), read, and the copy deleted, whatever
// the outcome. OnRead reports the value (empty when the page is unreachable or lacks it)
// once, on the owner's thread.
class SecondSitePageRead : public QObject {
    Q_OBJECT
public:
    enum class Value { Title, MediaUrl };

    SecondSitePageRead(const AppFolders &folders, const SiteAddresses &sites, QObject *parent = nullptr);
    ~SecondSitePageRead() override;

    std::function<void(const QString &value)> OnRead;

    void Start(const QString &pageId, Value value);
    bool IsBusy() const;
    // The copy the running read writes into; empty when idle.
    const QString &CopyPath() const { return copyPath_; }

private:
    void finish();

    AppFolders folders_;
    SiteAddresses sites_;
    Value value_ = Value::Title;
    QString copyPath_;
    QString previousCopyPath_;
    std::unique_ptr<THTTPGet> getter_;
};
