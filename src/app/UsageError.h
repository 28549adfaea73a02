#pragma once
// A mistake in a command's arguments: the commands print its text, then
// their usage, and exit with status 2.

#include <stdexcept>

class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
