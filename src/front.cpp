// harkon3: the program a user starts. "harkon3 fit" without pictures needs
// no window library, and loading those libraries (Qt and what it pulls in)
// cost as much as a fifth of a fit's whole run, so it is done here, in a
// program that links none of them. Everything else - the window, the
// headless and batch runs, the test commands, the help - is the window
// program's, which this one becomes (exec) with the same arguments: beside
// it in a build folder, in libexec/harkon3 once installed.
#include "app/FitCommand.h"
#include "vec/ExecutableFolder.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h> // execv
#include <vector>

namespace {

const char* const WindowProgram = "harkon3-window";

// The fit this program runs itself: asked for, and no pictures (they are
// drawn with the window's libraries).
bool FitHere(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "fit") return false;
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--pictures") return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (FitHere(argc, argv)) return RunFitCommand({argv + 2, argv + argc}, std::cout, std::cerr);

    const std::string program = FindProgramTool(WindowProgram);
    if (program.empty()) {
        std::cerr << "harkon3: " << WindowProgram << " is missing beside harkon3 and in "
                  << "../libexec/harkon3; reinstall harkon3\n";
        return 1;
    }
    // The same arguments, argv[0] included: the program takes its own
    // folder from /proc, and its messages say "harkon3".
    ::execv(program.c_str(), argv);
    std::cerr << "harkon3: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}
