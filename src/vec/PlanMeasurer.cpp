/*
 * Runs plan measurements one at a time on a worker thread that starts on the first request.
 * Request queues a (kind, length) job; Work pops it, builds the command line and runs it through
 * RunChild, which spawns the child quietly, lowers its priority and polls until the child exits,
 * times out or Stop ends it. FLock guards the queue, the settings and the flags; the worker gives
 * it up only while RunChild polls, and RunChild takes it again for each check. A successful exit
 * raises WisdomReady for the planner, each failure adds to FFailed, and FIdle tells Wait when the
 * queue is empty and nothing runs.
 */
#include "vec/PlanMeasurer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

// Passed to posix_spawnp, so the child inherits this process's environment.
extern char** environ;

TPlanMeasurer::~TPlanMeasurer() {
    Stop();
}

void TPlanMeasurer::SetCommand(std::vector<std::string> command) {
    std::lock_guard<std::mutex> guard(FLock);
    FCommand = std::move(command);
}

void TPlanMeasurer::SetTimeout(double seconds) {
    std::lock_guard<std::mutex> guard(FLock);
    // A negative timeout becomes 0. With a timeout of 0, the deadline has already passed at the
    // first poll, so a child that has not exited by then is killed.
    FTimeout = seconds > 0 ? seconds : 0;
}

void TPlanMeasurer::SetWisdomFile(std::string file) {
    std::lock_guard<std::mutex> guard(FLock);
    FWisdomFile = std::move(file);
}

// A job already waiting in the queue is not added twice. One that is running or finished is no
// longer in the queue and could be queued again; the planner's Requested flag prevents that.
void TPlanMeasurer::Request(TFFTKind kind, int n) {
    std::lock_guard<std::mutex> guard(FLock);
    const TJob job{kind, n};
    if (std::find(FQueue.begin(), FQueue.end(), job) != FQueue.end()) return;
    FQueue.push_back(job);
    // After Stop has joined the worker, it is no longer joinable, so the next request starts a new
    // one.
    if (!FWorker.joinable()) FWorker = std::thread(&TPlanMeasurer::Work, this);
    FWake.notify_all();
}

// The worker is joined outside the lock, because it needs FLock to see FStop and leave. Clearing
// FStop afterwards lets later requests run, and notifying FIdle releases anyone blocked in Wait.
void TPlanMeasurer::Stop() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
        FQueue.clear();
        FWake.notify_all();
    }
    if (FWorker.joinable()) FWorker.join();
    std::lock_guard<std::mutex> guard(FLock);
    FStop = false;
    FIdle.notify_all();
}

// Returns true at once when the queue is empty and nothing is running, and false when the time
// runs out first.
bool TPlanMeasurer::Wait(double seconds) {
    std::unique_lock<std::mutex> lk(FLock);
    return FIdle.wait_for(lk, std::chrono::duration<double>(seconds),
                          [this] { return FQueue.empty() && !FRunning; });
}

void TPlanMeasurer::Work() {
    std::unique_lock<std::mutex> lk(FLock);
    for (;;) {
        FWake.wait(lk, [this] { return FStop || !FQueue.empty(); });
        if (FStop) break;
        const TJob job = FQueue.front();
        FQueue.pop_front();
        FRunning = true;
        // The command is copied under the lock, so SetCommand may change it while a child runs.
        // The plan tool's path is looked up again for each job.
        std::vector<std::string> argv = FCommand;
        if (argv.empty()) {
            std::string tool = FFTPlanToolPath();
            if (!tool.empty()) argv.push_back(tool);
        }
        bool ok = false;
        // With no command or no wisdom file, nothing is started, and the job counts as failed.
        if (!argv.empty() && !FWisdomFile.empty()) {
            argv.push_back(std::to_string(job.second));
            argv.push_back(FFTKindName(job.first));
            argv.push_back(FWisdomFile);
            // The timeout is read before the lock is released, since SetTimeout may change it
            // meanwhile.
            const double timeout = FTimeout;
            lk.unlock();
            ok = RunChild(argv, timeout);
            lk.lock();
        }
        FRunning = false;
        if (ok)
            WisdomReady.store(true, std::memory_order_release);
        else
            ++FFailed;
        FIdle.notify_all();
    }
}

// The argv entries point into args, which outlives the spawn. posix_spawnp searches PATH when the
// first argument has no slash.
bool TPlanMeasurer::RunChild(const std::vector<std::string>& args, double timeout) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Quiet, with default signal handling and nothing blocked, whatever this
    // thread inherited.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGALRM, SIGPIPE, SIGCHLD, SIGHUP})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // A spawn failure is not counted in FStarted; Work counts it in FFailed.
    if (err != 0) return false;
    ++FStarted;
    // The measurement only gets time the machine has spare; the plan tool
    // lowers itself too, but an injected command may not.
    setpriority(PRIO_PROCESS, pid, 19);

    using Clock = std::chrono::steady_clock;
    // The deadline is measured on the steady clock, so changes to the wall clock do not shorten or
    // stretch it.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeout));
    auto nap = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // Only a normal exit with status 0 counts as success; a child ended by a signal counts as
        // a failure.
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return false; // reaped elsewhere: result unknown
        std::unique_lock<std::mutex> lk(FLock);
        // On Stop or at the deadline the child is killed and reaped with a blocking wait, so no
        // zombie is left behind.
        if (FStop || Clock::now() >= deadline) {
            lk.unlock();
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        // Short naps at first, so a quick measurement is reaped quickly.
        FWake.wait_for(lk, nap);
        // The naps run 1, 2, 4, 8, 16, 32 ms, then 50 ms each.
        nap = std::min(nap * 2, std::chrono::milliseconds(50));
    }
}
