#include "FuzzReaders.h"

#include "app/SecondSiteAnalysis.h"
#include "download/ProgressLineTracker.h"
#include "formats/FormatCatalogue.h"
#include "formats/FormatProbe.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/TextLines.h"
#include "process/CommandLineSplit.h"
#include "process/ConsoleRuns.h"
#include "process/LineCutter.h"
#include "settings/IniDocument.h"
#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "sources/LinkRecognition.h"
#include "sources/SecondSitePage.h"
#include "sources/WatchPage.h"
#include "update/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// A broken promise of a reader is a crash the fuzzer reports like any other.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

QString asText(const QByteArray &input)
{
    return QString::fromUtf8(input);
}

void feedLinkRecognition(const QByteArray &input)
{
    const QString text = asText(input);
    // A bare short-link marker is recognised with an empty id: that is the rule, not a fault.
    if (const std::optional<VideoRef> ref = recognizeLink(text))
        CanonicalLink(*ref);
    DecodeUrlText(text);
}

// Arguments, one per line, must come back unchanged from the command line made of them: outside
// data in an argument never becomes another argument.
void feedCommandLine(const QByteArray &input)
{
    const QString text = asText(input);
    splitCommandLine(text);
    const QStringList arguments = QStringList{QStringLiteral("program")} + text.split(u'\n');
    require(splitCommandLine(joinCommandLine(arguments)) == arguments);
}

// Configuration and language files.
void feedIniDocument(const QByteArray &input)
{
    const IniDocument document = IniDocument::parse(input);
    for (const LanguageKey &key : languageKeys())
        document.value(QStringLiteral("Textos"), key.name);
    document.value(QStringLiteral("General"), QStringLiteral("Idioma"));
    const QByteArray written = document.serialize();
    IniDocument::parse(written).serialize();
}

// The history file as the store meets it: read for display, searched, and added to.
void feedHistoryStore(const QByteArray &input)
{
    // In memory where the system offers it: every store operation syncs its file to the disk.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/vellora-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/vellora-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("Historial.vlf"));
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(input) == input.size());
    file.close();
    HistoryStore store(path);
    const QList<HistoryEntry> entries = store.read();
    require(entries.size() <= kHistoryLimit);
    for (const HistoryEntry &entry : entries)
        require(!entry.id.isEmpty() && !entry.title.isEmpty() && !entry.id.contains(u'>'));
    store.search(QStringLiteral("a"));
    store.search(QStringLiteral("https://youtu.be/ABCDEFGHIJK"));
    store.AgregarEnHistorial(QStringLiteral("ABCDEFGHIJK"), QStringLiteral("title"));
    store.promote(QStringLiteral("ABCDEFGHIJK"));
}

void feedWatchPage(const QByteArray &input)
{
    const QStringList lines = splitLines(IniDocument::decode(input));
    parseWatchPage(lines, QStringLiteral("ABCDEFGHIJK"));
    parseWatchPage(lines, QString());
}

// The extractor's listing, decoded like the probe's captured output, into variant rows.
void feedFormatListing(const QByteArray &input)
{
    const QStringList lines = decodeConsoleOutput(input);
    for (const QString &language : {QStringLiteral("es"), QString()}) {
        const QList<FormatEntry> rows =
            buildVariantRows(lines, QStringLiteral("ABCDEFGHIJK"), QStringLiteral("A title"), !input.isEmpty() && (input.at(0) & 1) != 0, language);
        for (const FormatEntry &row : rows)
            require(!row.primarySelector.isEmpty() && !row.fileName.contains(u'/') && !row.secondarySelector.contains(u' '));
    }
    findFormat(lines, QStringLiteral("137"));
}

// Console output in pieces of the sizes a pipe gives: complete lines never hold a line end or a
// NUL, and no line grows beyond the cut.
void feedLineCutter(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const int pieceSize = 1 + static_cast<unsigned char>(input.at(0));
    const QString text = asText(input.mid(1));
    LineCutter cutter;
    cutter.onLine = [](const QString &line, TOutputType) {
        require(line.size() <= kMaxLineLength);
        require(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
    };
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        cutter.cut(text.mid(at, pieceSize));
    cutter.finish();
}

// The extractor's output as the download window meets it: cut into lines by the console
// runner, each fed to the progress tracker (the first byte chooses a one- or two-stream job).
void feedProgressLines(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    ProgressLineTracker tracker;
    tracker.reset((input.at(0) & 1) != 0);
    LineCutter cutter;
    cutter.onLine = [&tracker](const QString &line, TOutputType) {
        tracker.feed(line);
        require(tracker.barPosition() >= 0 && tracker.barPosition() <= 100);
    };
    cutter.cut(asText(input.mid(1)));
    cutter.finish();
    tracker.endedWithError();
}

// A second-site page: its title and media address, and the file they would make. Nothing but
// an http(s) address of a video file, under a name that stays in its folder, is accepted.
void feedSecondSitePage(const QByteArray &input)
{
    const QStringList lines = secondSitePageLines(input);
    const QString title = secondSiteTitle(lines);
    const QString mediaUrl = secondSiteMediaUrl(lines);
    if (const std::optional<SecondSiteDownload> download = secondSiteDownload(QStringLiteral("video123/x"), title, mediaUrl)) {
        require(download->mediaUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                || download->mediaUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
        require(!download->fileName.contains(u'/') && download->fileName != QLatin1String("..")
                && download->fileName != QLatin1String("."));
    }
}

// An update descriptor from the update server: only an http(s) download link is ever offered.
void feedUpdateDescriptor(const QByteArray &input)
{
    const UpdateVerdict verdict = evaluateUpdateDescriptor(input, versionNumberOf(QStringLiteral("20.1.1.119")));
    require(verdict.downloadLink.isEmpty() || verdict.downloadLink.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || verdict.downloadLink.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
}

// Hostile pictures: fitted into the history's box and the analysis's box.
void feedThumbnail(const QByteArray &input)
{
    for (const QSize box : {QSize(320, 180), QSize(48, 27)}) {
        if (const std::optional<QImage> picture = scalePictureIntoBox(input, box.width(), box.height(), Qt::black))
            require(picture->size() == box);
    }
}

} // namespace

const std::vector<FuzzReader> &fuzzReaders()
{
    static const std::vector<FuzzReader> readers = {
        {"link_recognition", feedLinkRecognition},
        {"command_line", feedCommandLine},
        {"ini_document", feedIniDocument},
        {"history_store", feedHistoryStore},
        {"watch_page", feedWatchPage},
        {"format_listing", feedFormatListing},
        {"line_cutter", feedLineCutter},
        {"thumbnail", feedThumbnail},
        {"progress_lines", feedProgressLines},
        {"second_site_page", feedSecondSitePage},
        {"update_descriptor", feedUpdateDescriptor},
    };
    return readers;
}

const FuzzReader *findFuzzReader(const char *name)
{
    for (const FuzzReader &reader : fuzzReaders()) {
        if (std::strcmp(reader.name, name) == 0)
            return &reader;
    }
    return nullptr;
}
