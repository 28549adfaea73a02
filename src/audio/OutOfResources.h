#pragma once
// EOutOfResources: the system refused a resource (a timer, a device slot).

#include <stdexcept>

class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
