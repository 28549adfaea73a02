// Background measurement of transform plans: the wisdom file shared by
// concurrent writers, measurements that fail, two transforms of one length,
// and plan look-ups on several threads while measured plans are taken up.
// The planner is one per process, so every test uses lengths of its own.
#include "common/TempFolder.h"
#include "vec/FFT.h"
#include "vec/Vec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string kTool = HARKON_PLAN_TOOL;

// The lines of a unit impulse at sample 1: exp(-2 pi i k / n).
void ExpectShiftedImpulse(const TVec& lines, int n, const char* what) {
    for (int k : {0, 1, 7, n / 3, n / 2}) {
        const TCplx want = std::polar(1.0, -2 * std::numbers::pi * k / n);
        ASSERT_LT(std::abs(lines.C(k) - want), 1e-12) << what << " N=" << n << " k=" << k;
    }
}

TVec Impulse(int n) {
    TVec x(n);
    x[1] = 1;
    return x;
}

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How many of the given processes wait for a flock (Linux lists waiters in
// /proc/locks as "N: -> FLOCK ADVISORY WRITE PID ...").
int BlockedFlocks(const std::vector<pid_t>& pids) {
    std::ifstream in("/proc/locks");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string id, arrow, type, advisory, mode;
        long pid = 0;
        if (!(words >> id >> arrow >> type >> advisory >> mode >> pid)) continue;
        if (arrow != "->" || type != "FLOCK") continue;
        for (pid_t p : pids)
            n += pid == p;
    }
    return n;
}

class PlanBackground : public ::testing::Test {
protected:
    void SetUp() override {
        const char* veto = std::getenv("HARKON_FFT_BACKGROUND");
        if (veto && std::string(veto) == "0") GTEST_SKIP() << "background planning vetoed";
        FFTSetWisdomFile(Folder / "wisdom");
        FFTSetMeasureCommand({kTool});
        FFTSetMeasureTimeout(300);
        FFTSetBackgroundPlanning(true);
    }
    void TearDown() override {
        FFTSetBackgroundPlanning(false);
        FFTSetMeasureCommand({});
        FFTSetWisdomFile("");
    }
    TTempFolder Folder;
};

} // namespace

TEST_F(PlanBackground, ConcurrentWritersKeepEachOthersPlans) {
    // Both tools read the (empty) file before measuring and must write after
    // the other: holding the lock until both wait for it forces that order.
    // A temporary file of a writer killed mid-write is cleared on the way.
    const std::string file = Folder / "shared";
    const int lockFd = open((file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
    std::ofstream(file + ".Ab3xYz") << "left by a writer that was killed";
    const pid_t a = Spawn({kTool, "512", "r2c", file});
    const pid_t b = Spawn({kTool, "768", "fwd", file});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (BlockedFlocks({a, b}) < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(BlockedFlocks({a, b}), 2) << "the tools never waited for the lock";
    flock(lockFd, LOCK_UN);
    close(lockFd);
    EXPECT_EQ(ExitStatus(a), 0);
    EXPECT_EQ(ExitStatus(b), 0);

    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
        EXPECT_TRUE(entry.path() == file || entry.path() == file + ".lock")
            << "left behind: " << entry.path();
    // Both plans are in the file: a process reading it plans them from wisdom.
    FFTSetBackgroundPlanning(false);
    FFTSetWisdomFile(file);
    TVec lines;
    lines.FFTFromReal(Impulse(512));
    TVec c(768, true);
    c.C(1) = 1;
    c.FFT();
    EXPECT_TRUE(FFTPlanMeasured(fkRealForward, 512));
    EXPECT_TRUE(FFTPlanMeasured(fkForward, 768));
    ExpectShiftedImpulse(lines, 512, "r2c");
    ExpectShiftedImpulse(c, 768, "fwd");
}

TEST_F(PlanBackground, DamagedWisdomFileIsReplaced) {
    const std::string file = Folder / "damaged";
    std::ofstream(file) << "(fftw-3.3.10 fftw_wisdom #x0 garbage";
    const pid_t p = Spawn({kTool, "1024", "r2c", file});
    ASSERT_GT(p, 0);
    ASSERT_EQ(ExitStatus(p), 0);
    FFTSetBackgroundPlanning(false);
    FFTSetWisdomFile(file);
    TVec lines;
    lines.FFTFromReal(Impulse(1024));
    EXPECT_TRUE(FFTPlanMeasured(fkRealForward, 1024));
}

TEST_F(PlanBackground, ToolRejectsBadArguments) {
    const std::string file = Folder / "w";
    for (const auto& args :
         std::vector<std::vector<std::string>>{{kTool, "1", "r2c", file},
                                               {kTool, "12x", "r2c", file},
                                               {kTool, "64", "sideways", file},
                                               {kTool, "64", "r2c", "/proc/no-such-folder/w"},
                                               {kTool, "64"}}) {
        const pid_t p = Spawn(args);
        ASSERT_GT(p, 0);
        EXPECT_NE(ExitStatus(p), 0) << args[1];
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PlanBackground, FailedMeasurementLeavesTheEstimatePlan) {
    struct Case {
        const char* What;
        std::vector<std::string> Command;
        int N;
    };
    const std::vector<Case> cases = {
        {"missing tool", {Folder / "no-such-tool"}, 1536},
        {"tool fails", {"/bin/false"}, 2048},
        {"tool hangs", {"/bin/sh", "-c", "exec sleep 600", "sh"}, 3072},
        {"tool succeeds without storing", {"/bin/true"}, 4096},
    };
    FFTSetMeasureTimeout(1);
    for (const Case& c : cases) {
        FFTSetMeasureCommand(c.Command);
        const TFFTPlanCounts before = FFTPlanCounts();
        TVec lines;
        lines.FFTFromReal(Impulse(c.N));
        ExpectShiftedImpulse(lines, c.N, c.What);
        ASSERT_TRUE(FFTWaitForPlans(60)) << c.What << ": the measurement was not ended";
        lines.FFTFromReal(Impulse(c.N)); // a look-up after the measurement ended
        ExpectShiftedImpulse(lines, c.N, c.What);
        const TFFTPlanCounts after = FFTPlanCounts();
        EXPECT_FALSE(FFTPlanMeasured(fkRealForward, c.N)) << c.What;
        EXPECT_EQ(after.Estimated - before.Estimated, 1) << c.What;
        EXPECT_EQ(after.Adopted, before.Adopted) << c.What;
        const bool failed = std::string(c.What) != "tool succeeds without storing";
        EXPECT_EQ(after.Failed - before.Failed, failed ? 1 : 0) << c.What;
    }
}

TEST_F(PlanBackground, TwoChannelsOfOneLengthShareOnePlanAndOneMeasurement) {
    // An FRF transforms force and response blocks of the same length.
    const int n = 6144;
    const TFFTPlanCounts before = FFTPlanCounts();
    TVec force = Impulse(n), response = Impulse(n), f, r;
    f.FFTFromReal(force);
    r.FFTFromReal(response);
    ASSERT_TRUE(FFTWaitForPlans(120));
    f.FFTFromReal(force);
    r.FFTFromReal(response);
    const TFFTPlanCounts after = FFTPlanCounts();
    EXPECT_EQ(after.Estimated - before.Estimated, 1);
    EXPECT_EQ(after.Started - before.Started, 1);
    EXPECT_EQ(after.Adopted - before.Adopted, 1);
    EXPECT_TRUE(FFTPlanMeasured(fkRealForward, n));
    ExpectShiftedImpulse(f, n, "force");
    ExpectShiftedImpulse(r, n, "response");
}

TEST_F(PlanBackground, LookUpsOnManyThreadsWhilePlansAreTakenUp) {
    // Threads transform while the measured plans arrive and replace the
    // estimate plans under them; every result must stay right. Run under
    // ThreadSanitizer, this also checks the lock-free look-up path.
    const std::vector<int> lengths = {8192, 12288, 16384, 24576};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TVec lines;
            std::vector<TVec> inputs;
            for (int n : lengths)
                inputs.push_back(Impulse(n));
            // Short pauses between rounds, as between captures: the plan tool
            // runs at the lowest priority and would starve behind busy loops.
            for (int round = 0; !done.load() || round < 4; ++round) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                for (std::size_t i = 0; i < lengths.size(); ++i) {
                    const int n = lengths[(i + t) % lengths.size()];
                    lines.FFTFromReal(inputs[(i + t) % lengths.size()]);
                    if (std::abs(lines.C(1) - std::polar(1.0, -2 * std::numbers::pi / n)) > 1e-12)
                        ++wrong;
                }
            }
        });
    bool allMeasured = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!allMeasured && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        allMeasured = true;
        for (int n : lengths)
            allMeasured = allMeasured && FFTPlanMeasured(fkRealForward, n);
    }
    done = true;
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(allMeasured);
    EXPECT_EQ(wrong.load(), 0);
}
