// The .FSM text file: header, joint names, states, shortcuts, transitions.
//
// The reader takes the text as blank-separated words and skips keywords
// without comparing them; values are the words after them. A refused file
// leaves a reason (one of the texts in fsm_reasons.h) for the message box.
#pragma once

#include <cstddef>
#include <string>

#include "formats/fsm/fsm_graph.h"

namespace zelvans::fsm {

// Largest file the editor reads.
constexpr std::size_t kMaxFsmFileSize = 16u << 20;

// Reads the text data[0..size) into `doc`, which must be freshly constructed.
// `data` may be null when size is 0 and need not be terminated. Returns true
// on success; on failure sets *reason (never null) and `doc` holds a partial
// graph that the caller discards.
bool ReadFsm(const char* data, std::size_t size, FsmGraph& doc, const char** reason);

// The file text of a graph. Empty names are written as "<None>" and blanks
// inside names as '_', so every name reads back as one word.
std::string WriteFsm(const FsmGraph& doc);

// Reads the file at `path` into the fresh `doc` (see ReadFsm).
bool LoadFsmFile(const std::string& path, FsmGraph& doc, const char** reason);

// Writes the file next to `path` under a temporary name and renames it over
// `path`, so a failed save leaves the previous file intact.
bool SaveFsmFile(const std::string& path, const FsmGraph& doc, const char** reason);

// `name` with ".fsm" appended unless it already ends in it (any letter case).
std::string WithFsmExtension(const std::string& name);

// The part of a path after its last '/' or '\'.
std::string FileNamePart(const std::string& path);

}  // namespace zelvans::fsm
