// The download queue against a shell loop that runs the same tool commands: 200 items whose
// extractor ends each download at once (one progress line, a small piece, no converter). Both run
// in this one process's time, the loop first. Goals: the queue's wall time at most 1.2 times the
// loop's, and the mean time of its last 20 items at most 1.1 times that of its first 20 (an item
// must not cost more because the queue is long).
#include "formats/FormatCatalogue.h"
#include "playlist/VariantPick.h"
#include "process/ToolCommands.h"
#include "queue/DownloadQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>

namespace {

constexpr int kItems = 200;
constexpr int kEdge = 20;

void writeExecutable(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The tool commands of one item as the shell runs them: the format listing, the download into a
// folder of its own, and the piece moved to its final name.
QByteArray shellLoop(const QString &extractor, const QString &work, const QString &selection)
{
    QByteArray script = "i=0\nwhile [ $i -lt " + QByteArray::number(kItems) + " ]; do\n";
    script += "  \"" + extractor.toUtf8() + "\" --no-cache-dir --no-warnings --no-progress --quiet --list-formats "
              "https://www.youtube.com/watch?v=TypicalVid1 > /dev/null\n";
    script += "  mkdir -p \"" + work.toUtf8() + "/pieces\" \"" + work.toUtf8() + "/loop\"\n";
    script += "  \"" + extractor.toUtf8() + "\" --no-part --no-cache-dir --no-warnings --newline --no-playlist -f "
              + selection.toUtf8() + " -o \"" + work.toUtf8()
              + "/pieces/media-019.f%(format_id)s.%(ext)s\" https://www.youtube.com/watch?v=TypicalVid1 > /dev/null\n";
    script += "  mv \"" + work.toUtf8() + "/pieces/\"media-019.* \"" + work.toUtf8() + "/loop/item$i.mp4\"\n";
    script += "  i=$((i + 1))\ndone\n";
    return script;
}

double mean(const QList<double> &values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    const AppFolders folders = AppFolders::formed(base + u"app"_qs, base + u"tmp"_qs, base + u"cache"_qs,
                                                  base + u"config"_qs, base + u"Documents"_qs);
    QDir().mkpath(folders.applicationFolder);
    const QString extractor = folders.applicationFolder + u"veraved.e32"_qs;
    writeExecutable(extractor, "export FAKE_EXTRACTOR_STEPS=1\nexport FAKE_EXTRACTOR_DELAY_MS=0\nexec \"" FAKE_EXTRACTOR
                               "\" \"$@\"\n");
    const QString label = u" MP4 360p"_qs;

    // The loop, with the selection the queue will pick.
    QProcess probe;
    probe.start(extractor, {u"--list-formats"_qs, u"https://www.youtube.com/watch?v=TypicalVid1"_qs});
    probe.waitForFinished();
    const QStringList listing = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    const auto row = pickVariant(buildVariantRows(listing, u"TypicalVid1"_qs, u"T"_qs, false, QString()), label);
    if (!row || !row->secondarySelector.isEmpty()) {
        std::fprintf(stderr, "the listing offers no single-stream variant\n");
        return 1;
    }
    const QString loopScript = base + u"loop.sh"_qs;
    writeExecutable(loopScript, shellLoop(extractor, base + u"loopwork"_qs, row->primarySelector));
    QElapsedTimer clock;
    clock.start();
    QProcess loop;
    loop.start(loopScript, {});
    loop.waitForFinished(-1);
    const double loopSeconds = clock.nsecsElapsed() / 1e9;
    if (loop.exitCode() != 0 || QDir(base + u"loopwork/loop"_qs).entryList(QDir::Files).size() != kItems) {
        std::fprintf(stderr, "the loop failed: %s\n", loop.readAllStandardError().constData());
        return 1;
    }

    DownloadQueue queue({folders, SiteAddresses::standard(), extractor, extractor, QString(), ExtractorOptions()});
    QList<QueueItem> items;
    for (int i = 0; i < kItems; ++i) {
        QueueItem item;
        item.itemId = QueueItem::newItemId();
        item.videoId = u"TypicalVid1"_qs;
        item.title = u"Item "_qs + QString::number(i);
        item.variantLabel = label;
        item.folder = base + u"Downloads/"_qs;
        items.append(item);
    }
    QList<double> itemSeconds;
    QElapsedTimer itemClock;
    queue.OnItemChanged = [&](DownloadQueue *sender, int index) {
        const QueueItemState state = sender->items().at(index).state;
        if (state == QueueItemState::Analysing)
            itemClock.start();
        else if (!sender->items().at(index).inProgress() && state != QueueItemState::Waiting)
            itemSeconds.append(itemClock.nsecsElapsed() / 1e9);
    };
    queue.OnIdle = [&](DownloadQueue *) { application.quit(); };
    clock.start();
    queue.add(items);
    application.exec();
    queue.flush();
    const double queueSeconds = clock.nsecsElapsed() / 1e9;
    const int done = int(std::count_if(queue.items().cbegin(), queue.items().cend(),
                                       [](const QueueItem &item) { return item.state == QueueItemState::Done; }));
    if (done != kItems || itemSeconds.size() != kItems) {
        std::fprintf(stderr, "the queue finished %d of %d items\n", done, kItems);
        return 1;
    }
    const double first = mean(itemSeconds.mid(0, kEdge));
    const double last = mean(itemSeconds.mid(kItems - kEdge));
    std::printf("loop: %.3f s, queue: %.3f s for %d items\n", loopSeconds, queueSeconds, kItems);
    std::printf("queue items: first %d %.2f ms each, last %d %.2f ms each\n", kEdge, first * 1000, kEdge, last * 1000);
    std::printf("RESULT queue_item_time_growth ratio=%.3f goal<=1.1\n", last / first);
    std::printf("RESULT queue_wall_time ratio=%.3f goal<=1.2\n", queueSeconds / loopSeconds);
    return 0;
}
