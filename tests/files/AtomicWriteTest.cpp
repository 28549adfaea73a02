// Several files written as one result: a missing folder for any of them is
// found before the first is written, so nothing is left half saved.
#include "files/AtomicWrite.h"

#include "common/ErrorOf.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicWriteTest, SeveralFilesAreWrittenAllOrNone) {
    TTempFolder dir;
    std::ofstream(dir / "a.csv") << "old";
    // The folder of the last file is missing: the first is not touched.
    const std::vector<TFileText> missing = {{dir / "a.csv", "new a", "result"},
                                            {dir / "b.csv", "new b", "result"},
                                            {dir / "no/c.csv", "new c", "result"}};
    EXPECT_EQ(ErrorOf([&] { WriteFilesAtomically(missing); }),
              "Cannot write " + (dir / "no/c.csv") + ": no folder " + (dir / "no"));
    EXPECT_EQ(Slurp(dir / "a.csv"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.csv"));

    std::filesystem::create_directory(dir / "no");
    WriteFilesAtomically(missing);
    EXPECT_EQ(Slurp(dir / "a.csv"), "new a");
    EXPECT_EQ(Slurp(dir / "b.csv"), "new b");
    EXPECT_EQ(Slurp(dir / "no/c.csv"), "new c");
}

} // namespace
