#pragma once

#include "process/ToolCommands.h"

#include <QDate>
#include <QString>

// How fit a tool is for its work.
enum class ToolState { Ok, Outdated, TooOld, Missing };

// "ok", "outdated", "too-old", "missing": the names vellora-tool prints.
QString toolStateKey(ToolState state);

// One tool as found: which program, where, its version and its state.
struct ToolStatus {
    QString program;      // "yt-dlp", "deno", "node", "ffmpeg"; empty when none was found
    QString path;         // the file that runs; empty when missing
    bool managed = false; // one of Vellora's own copies in the tools folder
    QString version;      // empty when unknown
    int ageDays = -1;     // the extractor's only; -1 when unknown
    ToolState state = ToolState::Missing;
};

// What discovery found: the extractor the launcher runs, the JavaScript runtime that extractor
// can use, and the converter.
struct ToolsReport {
    ToolStatus extractor;
    ToolStatus runtime;
    ToolStatus converter;

    // How the command lines adapt to this extractor and runtime.
    ExtractorOptions extractorOptions() const;
    // No usable runtime exists, so installing one is offered.
    bool runtimeInstallOffered() const { return runtime.state != ToolState::Ok; }
    // The user is warned once per run: about an extractor that is missing or outdated, and about a
    // missing runtime only when the extractor is one that needs it.
    bool extractorNeedsAttention() const { return extractor.state != ToolState::Ok; }
    bool runtimeNeedsAttention() const;
};

// What was found before any judgement: each tool's file and the first line it printed when asked
// for its version (empty when it printed nothing usable or could not be asked).
struct FoundTool {
    QString path;
    QString versionLine;
    bool found() const { return !path.isEmpty(); }
};

struct FoundTools {
    FoundTool extractor;
    bool extractorManaged = false;
    FoundTool managedDeno;
    FoundTool pathDeno;
    FoundTool pathNode;
    FoundTool converter;
};

// Judges what was found: versions, the extractor's age and every state, and which runtime the
// extractor will use (managed deno, deno on PATH, node on PATH, in that order of preference).
ToolsReport assessTools(const FoundTools &found, const QDate &today);
