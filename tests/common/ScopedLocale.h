#pragma once
// Switches one C locale category for the life of a scope and restores the
// previous setting on the way out, also when an assertion leaves early. A
// locale that is not installed fails the test loudly instead of leaving the
// "C" locale in place, where a locale test would check nothing
// (scripts/deps.sh test generates the ones the tests use).

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class TScopedLocale {
public:
    TScopedLocale(int category, const char* name) : FCategory(category) {
        const char* old = std::setlocale(category, nullptr);
        FSaved = old ? old : "C";
        FOk = std::setlocale(category, name) != nullptr;
        if (!FOk)
            ADD_FAILURE() << "the locale " << name
                          << " is not installed; run scripts/deps.sh test to generate it";
    }
    ~TScopedLocale() { std::setlocale(FCategory, FSaved.c_str()); }
    TScopedLocale(const TScopedLocale&) = delete;
    TScopedLocale& operator=(const TScopedLocale&) = delete;

    // False when the locale was missing: the test has failed already.
    bool Ok() const { return FOk; }

private:
    int FCategory;
    std::string FSaved;
    bool FOk = false;
};
