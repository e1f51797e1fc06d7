#pragma once

class THTTPGet;

// Starts the getter's transfer (into its file, or into a string) and runs an event loop of
// its own until the end report has run, for programs with nothing else to do meanwhile: the
// tests' helper programs and the benchmarks. The getter's own end callbacks still run first.
// Returns the transfer's result.
bool transferToEnd(THTTPGet &getter, bool toFile);
