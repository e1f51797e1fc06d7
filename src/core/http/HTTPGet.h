#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace HTTPGetDetail {
struct Request;
}

// How a URL is read: the scheme test ignores letter case; everything after the first 8
// ("https://") or 7 characters is host and path.
struct RequestUrl {
    bool secure = false;
    QString host;       // with its port, when one is written
    QString objectPath; // from the first "/" after the host, query included
    bool valid() const { return !host.isEmpty() && objectPath.startsWith(u'/'); }
    QString address() const { return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host + objectPath; }
};
RequestUrl splitRequestUrl(const QString &url);

// Fetches one URL into a file or into memory on a worker thread of its own and reports on the
// owner's thread: OnProgress once per piece of at most 2050 bytes, in order, then exactly one
// of OnDoneFile, OnDoneString or OnError. A request fails when no response arrives, when the
// final status is not 2xx, when the connection stalls, when the body is not as long as announced
// or longer than MaxSize, or when it is aborted. The worker belongs to the getter: destroying a
// getter mid-transfer aborts the transfer and waits for its worker to end.
class THTTPGet : public QObject {
    Q_OBJECT
public:
    explicit THTTPGet(QObject *parent = nullptr);
    ~THTTPGet() override;

    static inline const QString kDefaultAgent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/94.0.4606.54 Safari/537.36");
    static inline const QString kDownloadAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");

    QString Agent = kDefaultAgent;
    QString URL;
    QString FileName;
    QString UserName;
    QString Password;
    QString PostQuery;
    QString Referer;
    bool BinaryData = false;
    bool UseCache = false;
    // A connection must be made within ConnectTimeout seconds, and a running transfer ends as
    // failed after StallTimeout seconds without a byte.
    int ConnectTimeout = 30;
    int StallTimeout = 60;
    // A file of the certificate authorities to trust instead of the system's; empty: the system's.
    // Peer and host are always verified, and a secure request never follows a redirect to http.
    QString TrustedCertificates;
    // A body longer than this many bytes (announced or received) fails the request; 0: no limit.
    qint64 MaxSize = 0;
    // When set, a file request hands its body to this sink instead of writing FileName: it runs
    // on the worker thread for every piece in order, and returning false fails the request. What
    // it touches belongs to the worker until the end report.
    std::function<bool(const char *data, qint64 length)> BodySink;
    // When set, every address the request goes to, each redirect included, must pass this test
    // before anything is sent to it. It runs on the worker thread and must only read its copies.
    std::function<bool(const QString &address)> AddressAllowed;
    // The most bytes per second the transfer receives; 0: as fast as it comes.
    qint64 MaxReceiveSpeed = 0;

    std::function<void(THTTPGet *sender, qint64 totalSize, qint64 readed)> OnProgress;
    std::function<void(THTTPGet *sender, const QString &fileName, qint64 fileSize)> OnDoneFile;
    std::function<void(THTTPGet *sender, const QString &result)> OnDoneString;
    std::function<void(THTTPGet *sender)> OnError;

    void GetFile();
    void GetString();
    void Abort();

    bool IsBusy() const { return request_ != nullptr; }
    bool LastResult() const { return result_; }
    // The last request's final HTTP status (0 without an answer) and the transfer's own error
    // text (empty when the transfer itself went through), for telling the user why it failed.
    int LastStatus() const { return lastStatus_; }
    const QString &LastError() const { return lastError_; }
    // Whether the last request failed because its body was longer than MaxSize.
    bool LastTooLarge() const { return lastTooLarge_; }

private:
    friend struct HTTPGetDetail::Request;
    void start(bool toFile);
    void deliver();

    std::shared_ptr<HTTPGetDetail::Request> request_;
    std::thread worker_;
    bool result_ = false;
    int lastStatus_ = 0;
    QString lastError_;
    bool lastTooLarge_ = false;
};
