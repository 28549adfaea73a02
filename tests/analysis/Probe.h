#pragma once
// A test analysis that records how often it computed and returns a chosen state.

#include "analysis/Signal.h"

#include <stdexcept>
#include <string>

class TProbe : public TSignal {
public:
    HK_COMPONENT_CLASS(TProbe, TSignal)

    int Runs = 0;
    TPipeState Result = pipeOK;
    std::string Fail; // thrown from InternalUpdate when not empty

protected:
    TPipeState InternalUpdate() override {
        ++Runs;
        if (!Fail.empty()) throw std::runtime_error(Fail);
        return Result;
    }
};
