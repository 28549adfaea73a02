#pragma once
// Where the running program lies, and the tools it starts: beside it in a
// build folder, in ../libexec/harkon3 once installed.

#include <string>

// The program's folder, from /proc/self/exe; empty when it cannot be read.
std::string ExecutableFolder();

// The path of the executable tool name beside the program or in
// ../libexec/harkon3 from it; empty when there is none.
std::string FindProgramTool(const std::string& name);
