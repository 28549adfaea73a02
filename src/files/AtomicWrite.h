#pragma once
// Whole-file writes that never leave half a file behind: the text goes to a
// temporary file beside the target, which is renamed over the target only
// once everything is written and closed.

#include <string>

// Writes text to path. Raises "Cannot write <what> <path>: <reason>" on any
// failure, after removing the temporary file; an existing file at path is
// then left as it was.
void WriteFileAtomically(const std::string& path, const std::string& text, const std::string& what);
