#pragma once
// Public measurements the tests read live beside the repository, in
// ../shared/data (fetched data is not kept in the project's history). A test
// that needs one and finds it missing says so and skips.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string SharedDataPath(const std::string& name) {
    return std::string(HARKON_SHARED_DATA_DIR) + "/" + name;
}

#define HARKON_NEED_SHARED_DATA(path)                                                        \
    do {                                                                                    \
        if (!std::filesystem::exists(path))                                                 \
            GTEST_SKIP() << (path) << " is missing: the shared data folder beside the "     \
                         << "repository holds it (examples/impact/README.md tells how it "  \
                         << "is made)";                                                     \
    } while (0)
