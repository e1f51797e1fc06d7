/*
 * Runs one HTTP(S) transfer per THTTPGet on a thread of its own with the run-time loaded libcurl
 * and brings progress and results back to the getter's thread. start copies the getter's settings
 * into a shared Request and launches THTTPGetThread::execute, which configures curl, streams the
 * body through onBody and store into a sink, a file or memory, and fills the Request's results.
 * Progress reports queue in the Request and reach deliver in batches through a queued call on the
 * owner's thread; the final post marks the end. deliver copies the results, joins the worker and
 * calls one completion callback.
 */
#include "http/HTTPGet.h"

#include "http/CurlLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

RequestUrl splitRequestUrl(const QString &url)
{
    RequestUrl request;
    request.secure = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QString rest = url.mid(request.secure ? 8 : 7);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return request;
    request.host = rest.left(slash);
    request.objectPath = rest.mid(slash);
    return request;
}

namespace HTTPGetDetail {

// Each stored read is split into reports of at most this many bytes: a 5000-byte read gives readed
// steps 2050, 4100 and 5000.
constexpr qint64 kPieceSize = 2050;
// Progress reports the owner has not handled yet before the worker waits for it.
constexpr size_t kProgressWindow = 1024;
// Reports travel to the owner in batches: when this many wait, or when the oldest has waited
// this long, so that a fast transfer does not wake the owner's thread for every read.
constexpr size_t kBatchSize = 256;
constexpr qint64 kBatchDelayMs = 15;

// One report: the announced length (0 when unknown) and the bytes received so far.
struct Progress {
    qint64 total;
    qint64 readed;
};

// One request, shared by the getter and its worker. The worker never touches the getter:
// it posts to it only under ownerMutex, and the getter clears owner there when it goes away.
struct Request {
    // Copies taken when the request started.
    QString agent, url, fileName, userName, password, postQuery, referer, trustedCertificates;
    bool binaryData = false;
    bool useCache = false;
    bool toFile = true;
    bool wantsProgress = false;
    int connectTimeout = 30;
    int stallTimeout = 60;
    qint64 maxSize = 0;
    std::function<bool(const char *, qint64)> bodySink;
    std::function<bool(const QString &)> addressAllowed;
    qint64 maxReceiveSpeed = 0;

    // Set by Abort on the owner's thread; polled by the worker's callbacks and by post's wait.
    std::atomic<bool> stop{false};

    std::mutex ownerMutex;
    THTTPGet *owner = nullptr;

    std::mutex queueMutex;
    std::condition_variable queueDrained;
    std::vector<Progress> progress;
    // True from posting a deliver call until deliver takes the queue, so at most one deliver is
    // pending at a time.
    bool deliveryPosted = false;
    // Set by the final post; deliver reads it under queueMutex to know the results are complete.
    bool finished = false;
    // Restarted when a report enters an empty queue, so elapsed() is the age of the oldest pending
    // report.
    QElapsedTimer oldestWaiting;

    // Results.
    bool result = false;
    // Written by the worker before its final post takes queueMutex and read by deliver only after
    // it saw finished under that mutex, which orders the two.
    long finalStatus = 0;
    QString errorText;
    bool tooLarge = false;
    qint64 announcedSize = 0;
    QByteArray body;

    void post(std::vector<Progress> &&pieces, bool last);
    void flushIfDue();

private:
    void postDelivery(std::unique_lock<std::mutex> &queueLock);
};

// Blocks while kProgressWindow reports are pending, so a slow owner throttles the worker instead
// of the queue growing; a stop releases the wait. With last set and a deliver already pending,
// that pending deliver sees finished, so no second one is needed.
void Request::post(std::vector<Progress> &&pieces, bool last)
{
    std::unique_lock queueLock(queueMutex);
    queueDrained.wait(queueLock, [this] { return progress.size() < kProgressWindow || stop; });
    if (progress.empty() && !pieces.empty())
        oldestWaiting.start();
    for (const Progress &piece : pieces)
        progress.push_back(piece);
    if (last)
        finished = true;
    if (deliveryPosted)
        return;
    // Example: reports arriving every few milliseconds are sent once 256 wait or the oldest is 15
    // ms old, whichever comes first.
    if (last || progress.size() >= kBatchSize || (!progress.empty() && oldestWaiting.elapsed() >= kBatchDelayMs))
        postDelivery(queueLock);
}

// Called from the transfer-info callback, which libcurl keeps calling while data pauses, so a
// partial batch does not wait for the next read.
void Request::flushIfDue()
{
    std::unique_lock queueLock(queueMutex);
    if (!deliveryPosted && !progress.empty() && oldestWaiting.elapsed() >= kBatchDelayMs)
        postDelivery(queueLock);
}

// queueMutex is released before ownerMutex is taken, so the two are never held together here. With
// no owner left, deliveryPosted stays set and later posts send nothing.
void Request::postDelivery(std::unique_lock<std::mutex> &queueLock)
{
    deliveryPosted = true;
    queueLock.unlock();
    std::lock_guard ownerLock(ownerMutex);
    if (owner)
        QMetaObject::invokeMethod(owner, [getter = owner] { getter->deliver(); }, Qt::QueuedConnection);
}

} // namespace HTTPGetDetail

using HTTPGetDetail::Progress;
using HTTPGetDetail::Request;

// The request's worker: runs one transfer with libcurl and reports through the request.
class THTTPGetThread {
public:
    explicit THTTPGetThread(std::shared_ptr<Request> request) : request_(std::move(request)) {}

    void execute();

private:
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onTransferInfo(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int beforeRequest(void *self, char *, char *, int, int);
    bool beginBody();
    bool store(const char *data, qint64 length);

    std::shared_ptr<Request> request_;
    const CurlLibrary *curlLibrary_ = nullptr;
    CURL *curl_ = nullptr;
    QFile file_;
    // Makes beginBody's checks and file opening run once, on the first body bytes or after a
    // bodiless transfer.
    bool bodyStarted_ = false;
    // The transfer was ended by this worker's own checks; execute then counts it as not
    // transferred.
    bool refused_ = false;
    // The refusal was for MaxSize, announced or received; it becomes tooLarge and removes a
    // partial file.
    bool tooLong_ = false;
    QString refusedAddress_;
    // Bytes accepted so far; for a file request it must equal the announced length at the end.
    qint64 readed_ = 0;
    long status_ = 0;
    bool lengthKnown_ = false;
};

namespace {

// Owns the header list given to CURLOPT_HTTPHEADER and frees it when execute's configuration block
// ends, after easy_perform has returned.
struct CurlList {
    const CurlLibrary &curl;
    curl_slist *list = nullptr;
    ~CurlList() { curl.slist_free_all(list); }
    void add(const char *header) { list = curl.slist_append(list, header); }
};

} // namespace

// Runs when status and Content-Length are known. A binary request without an announced length is
// refused, as is an announced length over MaxSize: MaxSize 1000 with 1500 announced sets refused_
// and tooLong_, and the false return makes onBody stop the transfer. The file is opened and
// truncated only after these checks, so a response refused here leaves an existing file untouched.
bool THTTPGetThread::beginBody()
{
    bodyStarted_ = true;
    curlLibrary_->easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status_);
    curl_off_t length = -1;
    curlLibrary_->easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    lengthKnown_ = length >= 0;
    request_->announcedSize = lengthKnown_ ? qint64(length) : 0;
    if ((!lengthKnown_ && request_->binaryData) || (request_->maxSize > 0 && request_->announcedSize > request_->maxSize)) {
        refused_ = true;
        tooLong_ = request_->maxSize > 0 && request_->announcedSize > request_->maxSize;
        return false;
    }
    // A BodySink takes the body instead, so no file is opened then.
    if (request_->toFile && !request_->bodySink) {
        file_.setFileName(request_->fileName);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            refused_ = true;
            return false;
        }
    }
    return true;
}

// The limit is tested on the running total before the bytes go anywhere, so nothing beyond MaxSize
// reaches sink, file or memory. Example: MaxSize 1000 with 800 read refuses a 300-byte read.
bool THTTPGetThread::store(const char *data, qint64 length)
{
    if (request_->maxSize > 0 && readed_ + length > request_->maxSize) {
        refused_ = true;
        tooLong_ = true;
        return false;
    }
    if (request_->bodySink) {
        if (!request_->bodySink(data, length))
            return false;
    } else if (request_->toFile) {
        if (file_.write(data, length) != length)
            return false;
    } else {
        request_->body.append(data, length);
    }
    // readed_ advances per piece even without OnProgress, since it is also the count for the
    // completeness test.
    std::vector<Progress> pieces;
    for (qint64 offset = 0; offset < length; offset += HTTPGetDetail::kPieceSize) {
        readed_ += qMin(HTTPGetDetail::kPieceSize, length - offset);
        if (request_->wantsProgress)
            pieces.push_back({request_->announcedSize, readed_});
    }
    // May block here while the owner has a full window of reports unhandled.
    if (!pieces.empty())
        request_->post(std::move(pieces), false);
    return true;
}

// Returning anything other than length makes libcurl end the transfer with a write error; an
// abort, a refusal in beginBody and a failed store all return 0.
size_t THTTPGetThread::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *worker = static_cast<THTTPGetThread *>(self);
    const size_t length = size * count;
    if (worker->request_->stop)
        return 0;
    if (!worker->bodyStarted_ && !worker->beginBody())
        return 0;
    return worker->store(data, qint64(length)) ? length : 0;
}

// A nonzero return aborts the transfer, which is how Abort reaches a transfer waiting on the
// network.
int THTTPGetThread::onTransferInfo(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    Request &request = *static_cast<THTTPGetThread *>(self)->request_;
    if (request.stop)
        return 1;
    request.flushIfDue(); // reports held back by batching reach the owner even when data pauses
    return 0;
}

// libcurl calls this before each request is sent, redirects included; the effective URL names the
// address about to be contacted. No URL counts as refused, and a refused address is kept for the
// error text.
int THTTPGetThread::beforeRequest(void *self, char *, char *, int, int)
{
    auto *worker = static_cast<THTTPGetThread *>(self);
    char *address = nullptr;
    worker->curlLibrary_->easy_getinfo(worker->curl_, CURLINFO_EFFECTIVE_URL, &address);
    const QString next = QString::fromUtf8(address ? address : "");
    const bool allowed = address && worker->request_->addressAllowed(next);
    if (!allowed)
        worker->refusedAddress_ = next;
    return allowed ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// The steps after the transfer run whether or not it started, so results are always filled and the
// final post always happens, letting deliver see finished.
void THTTPGetThread::execute()
{
    Request &request = *request_;
    const RequestUrl url = splitRequestUrl(request.url);
    curlLibrary_ = CurlLibrary::get();
    curl_ = curlLibrary_ ? curlLibrary_->easy_init() : nullptr;
    bool transferred = false;
    CURLcode code = CURLE_OK;
    if (curl_ && url.valid() && !request.stop) {
        const QByteArray address = url.address().toUtf8();
        const QByteArray agent = request.agent.toUtf8();
        const QByteArray user = request.userName.toUtf8();
        const QByteArray password = request.password.toUtf8();
        const QByteArray referer = request.referer.toUtf8();
        const QByteArray form = request.postQuery.toUtf8();
        const QByteArray trustedCertificates = QFile::encodeName(request.trustedCertificates);
        CurlList headers{*curlLibrary_};
        // Every option is checked: one that libcurl refuses fails the request at its start
        // instead of running it with weaker settings than intended.
        bool configured = true;
        // After one option fails, the && skips the later calls and the request ends with
        // CURLE_BAD_FUNCTION_ARGUMENT without being performed.
        const auto set = [this, &configured](CURLoption option, auto value) {
            configured = configured && curlLibrary_->easy_setopt(curl_, option, value) == CURLE_OK;
        };
        set(CURLOPT_URL, address.constData());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        // A secure request stays secure: a redirect to plain http fails it.
        set(CURLOPT_REDIR_PROTOCOLS_STR, url.secure ? "https" : "http,https");
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!trustedCertificates.isEmpty())
            set(CURLOPT_CAINFO, trustedCertificates.constData());
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, 10L);
        set(CURLOPT_NOSIGNAL, 1L);
        // Under a speed limit, reads of libcurl's default size keep the achieved rate close to
        // the limit: with larger ones its limiter runs ahead by several percent.
        set(CURLOPT_BUFFERSIZE, request.maxReceiveSpeed > 0 ? long(CURL_MAX_WRITE_SIZE) : 64L * 1024);
        set(CURLOPT_CONNECTTIMEOUT, long(request.connectTimeout));
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, long(request.stallTimeout));
        // Below 1 byte per second for StallTimeout seconds, the low-speed options above end the
        // transfer.
        if (request.maxReceiveSpeed > 0)
            set(CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(request.maxReceiveSpeed));
        set(CURLOPT_WRITEFUNCTION, &THTTPGetThread::onBody);
        set(CURLOPT_WRITEDATA, static_cast<void *>(this));
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &THTTPGetThread::onTransferInfo);
        set(CURLOPT_XFERINFODATA, static_cast<void *>(this));
        // The prereq callback is only installed when a test is given, so beforeRequest calls
        // addressAllowed without checking it.
        if (request.addressAllowed) {
            set(CURLOPT_PREREQFUNCTION, &THTTPGetThread::beforeRequest);
            set(CURLOPT_PREREQDATA, static_cast<void *>(this));
        }
        if (!agent.isEmpty())
            set(CURLOPT_USERAGENT, agent.constData());
        if (!user.isEmpty() || !password.isEmpty()) {
            set(CURLOPT_USERNAME, user.constData());
            set(CURLOPT_PASSWORD, password.constData());
        }
        if (!referer.isEmpty())
            set(CURLOPT_REFERER, referer.constData());
        if (!request.useCache) {
            headers.add("Cache-Control: no-cache");
            headers.add("Pragma: no-cache");
        }
        // A non-empty PostQuery turns the request into a form POST; libcurl does not copy
        // CURLOPT_POSTFIELDS data, so form lives in this block until easy_perform returns.
        if (!form.isEmpty()) {
            headers.add("Content-Type: application/x-www-form-urlencoded");
            set(CURLOPT_POSTFIELDS, form.constData());
            set(CURLOPT_POSTFIELDSIZE, long(form.size()));
        }
        set(CURLOPT_HTTPHEADER, headers.list);

        code = configured ? curlLibrary_->easy_perform(curl_) : CURLE_BAD_FUNCTION_ARGUMENT;
        // A response without a body still creates the file.
        if (code == CURLE_OK && !bodyStarted_ && !request.stop)
            beginBody();
        // A refusal counts as not transferred even when libcurl reports success, as for a bodiless
        // binary response refused by beginBody.
        transferred = code == CURLE_OK && !refused_;
    }
    // The last bytes reach the file only when it is flushed and closed; a full disk shows there.
    bool stored = true;
    // The file is only open when beginBody opened it; closing it before the final post means it is
    // complete when OnDoneFile runs.
    if (file_.isOpen()) {
        file_.close();
        stored = file_.error() == QFileDevice::NoError;
        if (tooLong_)
            file_.remove(); // the start of an answer that was refused is no usable file
    }
    if (curl_)
        curlLibrary_->easy_cleanup(curl_);

    // A file request needs exactly the announced length, so a response without Content-Length
    // fails it; a string request needs at least one byte, so an empty body fails.
    const bool statusOk = status_ >= 200 && status_ < 300;
    const bool complete = request.toFile ? (lengthKnown_ && readed_ == request.announcedSize) : readed_ > 0;
    request.result = transferred && stored && statusOk && complete && !request.stop;
    request.finalStatus = status_;
    request.tooLarge = tooLong_;
    // Only the first fitting reason is kept: missing library, refused address, libcurl error, then
    // file error. A size refusal arrives as libcurl's write error, and an abort leaves the text
    // empty.
    if (!curlLibrary_)
        request.errorText = CurlLibrary::loadError();
    else if (!refusedAddress_.isEmpty())
        request.errorText = QStringLiteral("the address %1 is not allowed").arg(refusedAddress_);
    else if (code != CURLE_OK && !request.stop)
        request.errorText = QString::fromUtf8(curlLibrary_->easy_strerror(code));
    else if (!stored && !request.stop)
        request.errorText = file_.errorString();
    std::vector<Progress> none;
    request.post(std::move(none), true);
}

THTTPGet::THTTPGet(QObject *parent) : QObject(parent) {}

// Abort frees a worker blocked in post and makes its callbacks end the transfer; clearing owner
// under ownerMutex means no deliver is queued for this object afterwards.
THTTPGet::~THTTPGet()
{
    if (request_) {
        Abort();
        std::lock_guard ownerLock(request_->ownerMutex);
        request_->owner = nullptr;
    }
    // The transfer never outlives its getter: the worker notices the abort within its next
    // progress call and ends.
    if (worker_.joinable())
        worker_.join();
}

void THTTPGet::GetFile()
{
    start(true);
}

void THTTPGet::GetString()
{
    start(false);
}

// Ignored while a request runs. The settings are copied so later changes to the public fields do
// not reach a running transfer, and a worker left from an earlier transfer is joined before the
// new one starts.
void THTTPGet::start(bool toFile)
{
    if (request_)
        return;
    auto request = std::make_shared<Request>();
    request->agent = Agent;
    request->url = URL;
    request->fileName = FileName;
    request->userName = UserName;
    request->password = Password;
    request->postQuery = PostQuery;
    request->referer = Referer;
    request->trustedCertificates = TrustedCertificates;
    request->binaryData = BinaryData;
    request->useCache = UseCache;
    request->toFile = toFile;
    request->wantsProgress = bool(OnProgress);
    request->connectTimeout = ConnectTimeout;
    request->stallTimeout = StallTimeout;
    request->maxSize = MaxSize;
    request->bodySink = BodySink;
    request->addressAllowed = AddressAllowed;
    request->maxReceiveSpeed = MaxReceiveSpeed;
    request->owner = this;
    if (worker_.joinable())
        worker_.join(); // the previous transfer has reported its end and is leaving
    request_ = request;
    worker_ = std::thread([request] { THTTPGetThread(request).execute(); });
}

// Notifying under queueMutex wakes a worker waiting in post, whose predicate now sees stop. The
// end still arrives through deliver, as OnError, since result requires no stop.
void THTTPGet::Abort()
{
    if (!request_)
        return;
    request_->stop = true;
    std::lock_guard queueLock(request_->queueMutex);
    request_->queueDrained.notify_all();
}

// Swapping empties the queue in one step, clearing deliveryPosted lets the worker post the next
// delivery, and the notify frees a worker waiting on the window. Callbacks run outside the lock so
// they may call back into the getter.
void THTTPGet::deliver()
{
    // The local copy keeps the Request alive even when a callback destroys the getter.
    const std::shared_ptr<Request> request = request_;
    if (!request)
        return;
    std::vector<HTTPGetDetail::Progress> pieces;
    bool finished = false;
    {
        std::lock_guard queueLock(request->queueMutex);
        pieces.swap(request->progress);
        request->deliveryPosted = false;
        finished = request->finished;
        request->queueDrained.notify_all();
    }
    for (const HTTPGetDetail::Progress &piece : pieces) {
        if (OnProgress)
            OnProgress(this, piece.total, piece.readed);
    }
    if (!finished)
        return;

    result_ = request->result;
    lastStatus_ = int(request->finalStatus);
    lastError_ = request->errorText;
    lastTooLarge_ = request->tooLarge;
    // The final post is the worker's last act, so this join only waits for it to return.
    if (worker_.joinable())
        worker_.join(); // its last act was to post this report
    // A completion callback may delete the getter; the QPointer notices, so request_ is not
    // touched afterwards.
    QPointer<THTTPGet> alive(this);
    if (result_ && request->toFile && OnDoneFile)
        OnDoneFile(this, request->fileName, request->announcedSize);
    else if (result_ && !request->toFile && OnDoneString)
        OnDoneString(this, QString::fromUtf8(request->body));
    else if (!result_ && OnError)
        OnError(this);
    if (!alive)
        return;
    // request_ is cleared only after the callback, so GetFile or GetString called from inside a
    // callback is ignored by start.
    request_.reset();
}
