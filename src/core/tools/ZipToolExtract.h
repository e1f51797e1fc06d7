#pragma once

#include "tools/ToolOutcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// Takes the program out of a downloaded zip: only an entry named exactly entryName, a regular
// file of at most maxSize bytes unpacked. Any other entry, a link, a path with "/" or "..", or a
// second copy fails. The file is written by us into the folder with O_CREAT|O_EXCL|O_NOFOLLOW
// (never by the archive library's own disk writer), executable by its owner, and synced; call it
// only for an archive whose checksum has been verified.
ToolOutcome extractZipEntry(int zipFd, const QString &entryName, qint64 maxSize, int folderFd, const QString &outName);

// The same on a worker thread of its own, since unpacking a large program takes a while; the end
// comes on the owner's thread. The descriptors stay the caller's and must stay open until then.
class ZipToolExtract : public QObject {
    Q_OBJECT
public:
    explicit ZipToolExtract(QObject *parent = nullptr);
    ~ZipToolExtract() override;

    std::function<void(ZipToolExtract *sender, const ToolOutcome &outcome)> OnEnd;

    void Start(int zipFd, const QString &entryName, qint64 maxSize, int folderFd, const QString &outName);

private:
    std::thread worker_;
};
