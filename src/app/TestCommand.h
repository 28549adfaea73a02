#pragma once
// TTestCommand: "harkon3 test new|add|status|fit|export ...", the command-line
// client of a modal test (TModalTest). It parses, calls the core and prints;
// the FRF options are parsed and checked by the batch command's own parser,
// so both commands take them with the same words and the same messages.
//
// Exit status: 0 done, 2 bad usage (the usage text follows the message; also
// a point that is not in the plan), 1 any other failure (one line).

#include <QStringList>
#include <iosfwd>

class TTestCommand {
public:
    // args: what follows "test".
    static int Main(const QStringList& args, std::ostream& out, std::ostream& err);
    static QString Usage();
};
