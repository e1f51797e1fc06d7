/*
 * Feeds text to LineCutter in pieces through cut, then calls finish, and checks what onLine
 * reports. CR, LF and CRLF each end a line, even when split across pieces. An open line is
 * re-reported as it grows. NUL characters are dropped, onChar sees every character, and
 * stopRequested cuts a piece short.
 */
#include "process/LineCutter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each reported line as "E:text" (complete) or "B:text" (beginning of a line).
QStringList cutPieces(const QStringList &pieces)
{
    QStringList reported;
    LineCutter cutter;
    // "E:" marks a complete line and "B:" the beginning of a line still open.
    cutter.onLine = [&reported](const QString &line, TOutputType type) {
        reported << (type == otEntireLine ? u"E:"_qs : u"B:"_qs) + line;
    };
    for (const QString &piece : pieces)
        cutter.cut(piece);
    // finish completes the open line. In the "unfinished last line" case, "last" is reported as B
    // and then as E.
    cutter.finish();
    return reported;
}

TEST(LineCutter, CasesAcrossPieceBoundaries)
{
    const struct {
        const char *name;
        QStringList pieces;
        QStringList reported;
    } cases[] = {
        {"crlf and lf", {u"a\r\nb\n"_qs}, {u"E:a"_qs, u"E:b"_qs}},
        {"cr alone ends lines", {u"10%\r20%\r30%\n"_qs}, {u"E:10%"_qs, u"E:20%"_qs, u"E:30%"_qs}},
        {"two line ends give an empty line", {u"a\r\r"_qs}, {u"E:a"_qs, u"E:"_qs}},
        {"partial then completed", {u"abc"_qs, u"def\n"_qs}, {u"B:abc"_qs, u"E:abcdef"_qs}},
        {"cr then lf in the next piece", {u"a\r"_qs, u"\nb\n"_qs}, {u"E:a"_qs, u"E:b"_qs}},
        {"unfinished last line", {u"x\nlast"_qs}, {u"E:x"_qs, u"B:last"_qs, u"E:last"_qs}},
        {"lf lf", {u"\n\n"_qs}, {u"E:"_qs, u"E:"_qs}},
        {"partial grows", {u"a"_qs, u"b"_qs, u"c"_qs}, {u"B:a"_qs, u"B:ab"_qs, u"B:abc"_qs, u"E:abc"_qs}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutPieces(c.pieces), c.reported) << c.name;
}

TEST(LineCutter, NulNeverReachesALine)
{
    QString piece = u"a"_qs;
    // The NUL sits inside a word, so the result must be the single line "ab", neither split nor
    // holding the NUL.
    piece += QChar(0);
    piece += u"b\n"_qs;
    EXPECT_EQ(cutPieces({piece}), QStringList{u"E:ab"_qs});
}

TEST(LineCutter, CharactersReportedIncludingLineEnds)
{
    QString seen;
    LineCutter cutter;
    // onChar receives the raw characters, line ends included, so here it sees exactly the text
    // that was passed in.
    cutter.onChar = [&seen](QChar c) { seen += c; };
    cutter.cut(u"a\r\nb"_qs);
    EXPECT_EQ(seen, u"a\r\nb"_qs);
}

TEST(LineCutter, StopDropsTheRestOfThePiece)
{
    QStringList reported;
    bool stop = false;
    LineCutter cutter;
    cutter.onLine = [&](const QString &line, TOutputType) {
        reported << line;
        stop = true;
    };
    // Once onLine sets stop, "two" and "three" are never reported, although they are already in
    // the same piece.
    cutter.stopRequested = [&stop] { return stop; };
    cutter.cut(u"one\ntwo\nthree\n"_qs);
    EXPECT_EQ(reported, QStringList{u"one"_qs});
}

} // namespace
