#pragma once

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QString>

class ToolsFolder;

enum class ManagedTool { Extractor, Runtime };

// "extractor" or "runtime", as the state file and vellora-tool name them.
QString managedToolName(ManagedTool tool);

// What was installed: the version its self-test printed, the SHA-256 of the file and when.
struct ToolRecord {
    QString version;
    QString sha256; // lower-case hexadecimal
    QDateTime installed;
    bool isEmpty() const { return version.isEmpty() && sha256.isEmpty(); }
    bool operator==(const ToolRecord &) const = default;
};

// The small record of the tools folder's contents ("state.json"), replaced atomically. It only
// describes; what may run is always judged from the files themselves.
class ToolsState {
public:
    struct Entry {
        ToolRecord current;
        ToolRecord previous;
    };

    // An empty state when the file is missing or not readable as a state.
    static ToolsState read(const ToolsFolder &folder);
    WriteResult write(const ToolsFolder &folder) const;

    Entry &entry(ManagedTool tool) { return tool == ManagedTool::Extractor ? extractor_ : runtime_; }
    const Entry &entry(ManagedTool tool) const { return tool == ManagedTool::Extractor ? extractor_ : runtime_; }

    // A new current version; the former current one becomes the previous one.
    void installed(ManagedTool tool, const ToolRecord &record);
    // Current and previous trade places, as the files do on a revert.
    void swapped(ManagedTool tool);

private:
    Entry extractor_;
    Entry runtime_;
};
