#pragma once
// The message of the error a call raises, or "(no error)": lets a test
// compare exact message texts in one expectation.

#include <exception>
#include <string>

template <class F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
