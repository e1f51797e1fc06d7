#pragma once

#include "tools/ToolOutcome.h"
#include "tools/ToolRelease.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class THTTPGet;

// Fetches one file of a release, streamed: into an open descriptor (never reopened by path) or
// into memory, hashing it with SHA-256 as it arrives. Only addresses the release source allows
// are fetched, redirects included. Reports progress and exactly one end on the owner's thread.
class AssetFetch : public QObject {
    Q_OBJECT
public:
    explicit AssetFetch(QObject *parent = nullptr);
    ~AssetFetch() override;

    struct Request {
        QString address;
        int fd = -1;          // where the body goes, from the descriptor's current offset; -1: memory
        qint64 maxSize = 0;   // larger bodies fail with ToolFailure::Size
        ReleaseSource source;
        int stallTimeoutSeconds = 60;
    };

    std::function<void(AssetFetch *sender, qint64 done, qint64 total)> OnProgress;
    std::function<void(AssetFetch *sender, const ToolOutcome &outcome)> OnEnd;

    void Start(const Request &request);
    void Abort();

    // What arrived: in memory (for fd -1), its size and its SHA-256 in lower-case hexadecimal.
    const QByteArray &Content() const;
    qint64 Size() const;
    QString Sha256() const;

private:
    struct Sink;
    void ended(bool ok);

    Request request_;
    std::unique_ptr<THTTPGet> getter_;
    std::shared_ptr<Sink> sink_;
};
