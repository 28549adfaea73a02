#pragma once
// Whole-file writes that never leave half a file behind: the text goes to a
// temporary file beside the target, which is renamed over the target only
// once everything is written and closed.

#include <string>
#include <vector>

// Writes text to path. Raises "Cannot write <what> <path>: <reason>" on any
// failure, after removing the temporary file; an existing file at path is
// then left as it was.
void WriteFileAtomically(const std::string& path, const std::string& text, const std::string& what);

// A file to write among several: its path, text, and what it is (for the
// message).
struct TFileText {
    std::string Path, Text, What;
};

// Writes each file as above, once every file's folder is found: a missing
// one raises "Cannot write <path>: no folder <folder>" before any file is
// written, so a result is never left half saved for a mistyped folder.
void WriteFilesAtomically(const std::vector<TFileText>& files);
