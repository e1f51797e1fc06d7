#pragma once

#include <QByteArray>

#include <vector>

// Every reader of outside text, each behind one function that feeds it a single input the way
// the application would meet it. The libFuzzer targets call them, and the normal test run replays
// the inputs kept in fuzz/regressions/<name>/ through the same functions.
struct FuzzReader {
    const char *name;
    void (*feed)(const QByteArray &input);
};

const std::vector<FuzzReader> &fuzzReaders();

// The reader of the given name; nullptr when there is none.
const FuzzReader *findFuzzReader(const char *name);
