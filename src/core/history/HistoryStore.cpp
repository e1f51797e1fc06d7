/*
 * Keeps the history file as lines of id, '>' and title, newest first. The operations load the
 * whole file, edit the lines and write them back through an atomic replace, holding nothing
 * between calls. load decodes the bytes through IniDocument and tells a missing file apart from an
 * unreadable one. save creates the folder and writes UTF-8 with a byte-order mark and CRLF
 * endings. read tidies and cuts the list, search filters it, and addLine and promote reorder it.
 */
#include "history/HistoryStore.h"

#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "settings/IniDocument.h"
#include "sources/LinkRecognition.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isBlank(const QString &text)
{
    // Blank means every character is a space or lower, so an empty string is blank too.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

// The line of a video: the first whose text before its first ">" is the id.
qsizetype findLine(const QStringList &lines, const QString &videoId)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line without '>' never matches, even when the whole line equals the id.
        const qsizetype marker = lines.at(i).indexOf(u'>');
        if (marker >= 0 && QStringView(lines.at(i)).left(marker) == videoId)
            return i;
    }
    return -1;
}

bool splitEntry(const QString &line, HistoryEntry &entry)
{
    const qsizetype marker = line.indexOf(u'>');
    if (marker < 0)
        return false;
    entry = {line.left(marker), line.mid(marker + 1)};
    // A line such as "abc>" or ">title" splits but is rejected, so read and search skip it.
    return !entry.id.isEmpty() && !entry.title.isEmpty();
}

QByteArray serialize(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Every line, the last included, ends in CRLF, and the whole text is UTF-8 preceded by a
    // byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace

HistoryStore::HistoryStore(const AppFolders &folders) : path_(folders.userDataFolder + QStringLiteral("Historial.vlf")) {}

HistoryStore::HistoryStore(const QString &path) : path_(path) {}

HistoryStore::Loaded HistoryStore::load(QStringList &lines, QString &text) const
{
    // A missing file is not an error; the callers treat it as an empty history.
    if (!QFileInfo::exists(path_))
        return Loaded::Missing;
    QByteArray bytes;
    // A file larger than kHistoryFileSizeLimit fails here just like an unreadable one.
    if (!readWholeFile(path_, bytes, kHistoryFileSizeLimit))
        return Loaded::Failed;
    text = IniDocument::decode(bytes);
    lines = splitLines(text);
    return Loaded::Read;
}

QString HistoryStore::readFailureReason() const
{
    // The file is opened again only to obtain a message for the failed load; reading it through
    // can surface errors that opening alone does not.
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    file.readAll();
    return file.errorString();
}

bool HistoryStore::lines(QStringList &lines) const
{
    QString text;
    lines.clear();
    // Missing counts as success with no lines, which removeUnusedThumbnails takes as an empty
    // history.
    return load(lines, text) != Loaded::Failed;
}

WriteResult HistoryStore::save(const QStringList &lines) const
{
    // A folder that cannot be made ends the save with that failure before any write is attempted.
    if (const WriteResult folder = makeFolderFor(path_); !folder)
        return folder;
    return writeFileAtomically(path_, serialize(lines));
}

bool HistoryStore::replaceLines(const QStringList &lines) const
{
    return bool(save(lines));
}

void HistoryStore::addLine(QStringList &lines, const QString &videoId, const QString &title)
{
    const qsizetype found = findLine(lines, videoId);
    // An existing line keeps its stored title, and the title passed in is ignored.
    if (found >= 0)
        lines.move(found, 0);
    else
        lines.prepend(videoId + u'>' + title);
}

WriteResult HistoryStore::AgregarEnHistorial(const QString &videoId, const QString &title)
{
    QStringList lines;
    QString text;
    // Only an unreadable file stops the add; a missing one starts from an empty list, so the first
    // add creates the file.
    if (load(lines, text) == Loaded::Failed)
        return WriteResult::failure(path_, readFailureReason());
    addLine(lines, videoId, title);
    return save(lines);
}

WriteResult HistoryStore::promote(const QString &videoId)
{
    QStringList lines;
    QString text;
    const Loaded loaded = load(lines, text);
    if (loaded == Loaded::Failed)
        return WriteResult::failure(path_, readFailureReason());
    // A missing or empty history is left alone and reported as success, without creating a file.
    if (loaded != Loaded::Read || lines.isEmpty())
        return WriteResult::success(path_);
    const qsizetype found = findLine(lines, videoId);
    if (found < 0)
        return WriteResult::success(path_);
    lines.move(found, 0);
    return save(lines);
}

QList<HistoryEntry> HistoryStore::read(WriteResult *written)
{
    QStringList lines;
    QString text;
    if (load(lines, text) != Loaded::Read)
        return {};
    // An all-blank text skips this filter; its lines then have no '>', so splitEntry drops them
    // and save writes them back as they were.
    if (!lines.isEmpty() && !isBlank(text)) {
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (isBlank(lines.at(i)) || !lines.at(i).contains(u'>'))
                lines.removeAt(i);
        }
    }
    // The cut comes after filtering, so up to 30 usable lines survive: 35 good lines lose the 5 at
    // the end of the file.
    if (lines.size() > kHistoryLimit)
        lines.resize(kHistoryLimit);
    QList<HistoryEntry> entries;
    for (const QString &line : lines) {
        HistoryEntry entry;
        // A line that passes the filter can still fail here, such as "abc>"; it stays in the file
        // but is not shown.
        if (splitEntry(line, entry))
            entries.append(entry);
    }
    // The file is rewritten after every successful load, even when nothing changed, which settles
    // its mark and line ends.
    const WriteResult saved = save(lines);
    if (written)
        *written = saved;
    return entries;
}

QList<HistoryEntry> HistoryStore::search(const QString &searchText, WriteResult *written)
{
    QStringList lines;
    QString text;
    // A missing, empty or blank file gives no results and no write.
    if (load(lines, text) != Loaded::Read || lines.isEmpty() || isBlank(text))
        return {};
    // A recognised video link matches by exact id; any other text matches against folded,
    // lowercased titles, and empty text matches nothing.
    const bool byId = IsMainServiceLink(searchText);
    const QString wantedId = byId ? ExtractMainServiceId(searchText) : QString();
    // Lowercasing comes before folding because folding keeps case: "É" becomes "é" and then "e",
    // on the same side as the titles.
    const QString wantedText = foldText(searchText.toLower());

    QList<HistoryEntry> entries;
    for (const QString &line : lines) {
        HistoryEntry entry;
        if (!splitEntry(line, entry))
            continue;
        const bool matches = byId ? entry.id == wantedId
                                  : !wantedText.isEmpty() && foldText(entry.title.toLower()).contains(wantedText);
        if (matches)
            entries.append(entry);
    }
    // The lines stay as they are; only the file's written form (mark and line ends) is settled.
    QByteArray current;
    // A file already in the written form is not rewritten; an unreadable file is left as well, and
    // written then keeps its value.
    if (readWholeFile(path_, current, kHistoryFileSizeLimit) && current != serialize(lines)) {
        const WriteResult saved = save(lines);
        if (written)
            *written = saved;
    }
    return entries;
}

QString foldText(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Ligatures become two letters, so the result can be longer than the input: "Œuvre" gives
        // "OEuvre".
        if (u >= 0xC0 && u <= 0xC5) folded += u'A';
        else if (u == 0xC6) folded += QStringLiteral("AE");
        else if (u == 0xC7) folded += u'C';
        else if (u >= 0xC8 && u <= 0xCB) folded += u'E';
        else if (u >= 0xCC && u <= 0xCF) folded += u'I';
        else if (u == 0xD0) folded += u'D';
        else if (u == 0xD1) folded += u'N';
        else if ((u >= 0xD2 && u <= 0xD6) || u == 0xD8) folded += u'O';
        else if (u >= 0xD9 && u <= 0xDC) folded += u'U';
        else if (u == 0xDD || u == 0x178) folded += u'Y';
        else if (u >= 0xE0 && u <= 0xE5) folded += u'a';
        else if (u == 0xE6) folded += QStringLiteral("ae");
        else if (u == 0xE7) folded += u'c';
        else if (u >= 0xE8 && u <= 0xEB) folded += u'e';
        else if (u >= 0xEC && u <= 0xEF) folded += u'i';
        else if (u == 0xF0) folded += u'd';
        else if (u == 0xF1) folded += u'n';
        else if ((u >= 0xF2 && u <= 0xF6) || u == 0xF8) folded += u'o';
        else if (u >= 0xF9 && u <= 0xFC) folded += u'u';
        else if (u == 0xFD || u == 0xFF) folded += u'y';
        else if (u == 0x152) folded += QStringLiteral("OE");
        else if (u == 0x153) folded += QStringLiteral("oe");
        else if (u == 0x160) folded += u'S';
        else if (u == 0x161) folded += u's';
        else if (u == 0x17D) folded += u'Z';
        else if (u == 0x17E) folded += u'z';
        else folded += c;
    }
    return folded;
}
