// The download queue against a shell loop that runs the same tool commands: 200 items whose
// extractor ends each download at once (one progress line, a small piece, no converter). The
// loop places each piece as the program must: its data synced before it gets its name, and the
// folder synced after. Both run in this one process's time, in interleaved rounds. Goals, for the
// median of the rounds: the queue's wall time at most 1.2 times the loop's, and the mean time of
// its last 20 items at most 1.1 times that of its first 20 (an item must not cost more because
// the queue is long).
#include "Median.h"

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
constexpr int kRounds = 3;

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
// folder of its own, and the piece placed under its final name.
QByteArray shellLoop(const QString &extractor, const QString &work, const QString &selection)
{
    const QByteArray pieces = "\"" + work.toUtf8() + "/pieces\"";
    const QByteArray placed = "\"" + work.toUtf8() + "/loop\"";
    QByteArray script = "i=0\nwhile [ $i -lt " + QByteArray::number(kItems) + " ]; do\n";
    script += "  \"" + extractor.toUtf8() + "\" --no-cache-dir --no-warnings --no-progress --quiet --list-formats "
              "https://www.youtube.com/watch?v=TypicalVid1 > /dev/null\n";
    script += "  mkdir -p " + pieces + " " + placed + "\n";
    script += "  \"" + extractor.toUtf8() + "\" --no-part --no-cache-dir --no-warnings --newline --no-playlist -f "
              + selection.toUtf8() + " -o " + pieces.chopped(1)
              + "/media-019.f%(format_id)s.%(ext)s\" https://www.youtube.com/watch?v=TypicalVid1 > /dev/null\n";
    script += "  sync -d " + pieces + "/media-019.*\n";
    script += "  mv " + pieces + "/media-019.* " + placed.chopped(1) + "/item$i.mp4\"\n";
    script += "  sync " + placed + "\n";
    script += "  i=$((i + 1))\ndone\n";
    return script;
}

double mean(const QList<double> &values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
}

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "queue_bench: %s\n", why);
    std::exit(1);
}

double runLoop(const QString &script, const QString &placedFolder)
{
    QElapsedTimer clock;
    clock.start();
    QProcess loop;
    loop.start(script, {});
    loop.waitForFinished(-1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (loop.exitCode() != 0 || QDir(placedFolder).entryList(QDir::Files).size() != kItems) {
        std::fprintf(stderr, "%s", loop.readAllStandardError().constData());
        fail("the loop failed");
    }
    return seconds;
}

struct QueueRun {
    double seconds = 0;
    double growth = 0; // the last items' mean time over the first items'
};

QueueRun runQueue(QCoreApplication &application, const QString &base, const QString &extractor, const QString &label)
{
    const AppFolders folders = AppFolders::formed(QFileInfo(extractor).absolutePath(), base + u"tmp"_qs,
                                                  base + u"cache"_qs, base + u"config"_qs, base + u"Documents"_qs);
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
    QElapsedTimer clock;
    clock.start();
    queue.add(items);
    application.exec();
    queue.flush();
    QueueRun run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    const auto done = std::count_if(queue.items().cbegin(), queue.items().cend(),
                                    [](const QueueItem &item) { return item.state == QueueItemState::Done; });
    if (done != kItems || itemSeconds.size() != kItems)
        fail("the queue did not finish every item");
    run.growth = mean(itemSeconds.mid(kItems - kEdge)) / mean(itemSeconds.mid(0, kEdge));
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    const QString app = base + u"app/"_qs;
    QDir().mkpath(app);
    const QString extractor = app + u"veraved.e32"_qs;
    writeExecutable(extractor, "export FAKE_EXTRACTOR_STEPS=1\nexport FAKE_EXTRACTOR_DELAY_MS=0\nexec \"" FAKE_EXTRACTOR
                               "\" \"$@\"\n");
    const QString label = u" MP4 360p"_qs;

    // The loop, with the selection the queue will pick.
    QProcess probe;
    probe.start(extractor, {u"--list-formats"_qs, u"https://www.youtube.com/watch?v=TypicalVid1"_qs});
    probe.waitForFinished();
    const QStringList listing = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    const auto row = pickVariant(buildVariantRows(listing, u"TypicalVid1"_qs, u"T"_qs, false, QString()), label);
    if (!row || !row->secondarySelector.isEmpty())
        fail("the listing offers no single-stream variant");

    std::vector<double> loopSeconds, queueSeconds, growth;
    for (int round = 0; round < kRounds; ++round) {
        const QString world = base + u"round"_qs + QString::number(round) + u'/';
        const QString script = world + u"loop.sh"_qs;
        QDir().mkpath(world);
        writeExecutable(script, shellLoop(extractor, world + u"loopwork"_qs, row->primarySelector));
        loopSeconds.push_back(runLoop(script, world + u"loopwork/loop"_qs));
        const QueueRun run = runQueue(application, world, extractor, label);
        queueSeconds.push_back(run.seconds);
        growth.push_back(run.growth);
        std::printf("round %d: loop %.3f s, queue %.3f s for %d items; last %d items %.2f times the first %d\n",
                    round + 1, loopSeconds.back(), run.seconds, kItems, kEdge, run.growth, kEdge);
    }
    std::printf("RESULT queue_item_time_growth ratio=%.3f goal<=1.1\n", median(growth));
    std::printf("RESULT queue_wall_time ratio=%.3f goal<=1.2\n", median(queueSeconds) / median(loopSeconds));
    return 0;
}
