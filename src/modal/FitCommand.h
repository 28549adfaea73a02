#pragma once
// "harkon3 fit": reads the FRF files, fits, prints the modes and writes the
// files asked for. Needs no window and no Qt.

#include <ostream>
#include <string>
#include <vector>

// args without "harkon3 fit". Returns the exit status: 0 done, 1 a file
// that cannot be read or written or holds nothing to fit, 2 bad usage.
int RunFitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
