#pragma once
// "harkon3 test ..." called in process as a script calls it: its exit
// status, what it printed and what it said on standard error.
#include "app/TestCommand.h"

#include <QStringList>
#include <fstream>
#include <sstream>
#include <string>

struct TRun {
    int Rc;
    std::string Out, Err;
};

inline TRun Cmd(const QStringList& args) {
    std::ostringstream out, err;
    const int rc = TTestCommand::Main(args, out, err);
    return {rc, out.str(), err.str()};
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line of an error (a usage error is followed by the usage text).
inline std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}
