// One libFuzzer target: the reader named by FUZZ_READER, fed every input the fuzzer makes.
#include "FuzzReaders.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const FuzzReader *reader = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The readers run as they do in the application: with a Qt application object alive.
    static QCoreApplication application(*argc, *argv);
    reader = findFuzzReader(FUZZ_READER);
    if (!reader) {
        std::fprintf(stderr, "no reader named %s\n", FUZZ_READER);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Not copied, so that a read past the end of the input is caught.
    reader->feed(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
