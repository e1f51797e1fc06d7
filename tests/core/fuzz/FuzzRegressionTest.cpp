#include "FuzzReaders.h"

#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every input that once broke a reader under the fuzzer is fed to it again; a reader that
// breaks its promises ends the test program.
TEST(FuzzRegressions, KeptInputsReadSafely)
{
    const QDir kept(QStringLiteral(FUZZ_REGRESSIONS_DIR));
    for (const QString &folder : kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const FuzzReader *reader = findFuzzReader(folder.toUtf8().constData());
        ASSERT_NE(reader, nullptr) << "no reader for " << qPrintable(folder);
        const QDir inputs(kept.filePath(folder));
        for (const QString &name : inputs.entryList(QDir::Files | QDir::Hidden)) {
            SCOPED_TRACE(qPrintable(folder + u'/' + name));
            reader->feed(readFile(inputs.filePath(name)));
        }
    }
}

// The seeds the fuzzer starts from pass as well, so a reader's own promises are checked on every run.
TEST(FuzzRegressions, SeedsReadSafely)
{
    const QDir seeds(QStringLiteral(FUZZ_SEEDS_DIR));
    for (const QString &folder : seeds.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const FuzzReader *reader = findFuzzReader(folder.toUtf8().constData());
        ASSERT_NE(reader, nullptr) << "no reader for " << qPrintable(folder);
        const QDir inputs(seeds.filePath(folder));
        for (const QString &name : inputs.entryList(QDir::Files | QDir::Hidden)) {
            SCOPED_TRACE(qPrintable(folder + u'/' + name));
            reader->feed(readFile(inputs.filePath(name)));
        }
    }
}

} // namespace
