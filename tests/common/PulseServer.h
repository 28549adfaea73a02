#pragma once
// A private PulseAudio server for end-to-end tests: user mode, its own
// runtime folder, a null sink as the default sink and that sink's monitor
// as the default source, so PortAudio (through the ALSA pulse plugin)
// records whatever paplay plays into the sink.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pulse_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline pid_t Spawn(const std::vector<std::string>& args, bool quiet = true) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline int Run(const std::vector<std::string>& args) {
    pid_t pid = Spawn(args);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PulseAudio server in user mode with its own runtime folder, a null sink
// as the default sink and that sink's monitor as the default source.
class PulseServer {
public:
    std::string error;

    // Starts the server; again: a new one in a new runtime folder.
    bool Start() {
        Stop();
        RemoveDir();
        char dirTemplate[] = "/tmp/hk-pulse-XXXXXX";
        if (!mkdtemp(dirTemplate)) return Fail("cannot create a runtime folder");
        FDir = dirTemplate;
        const std::string socket = FDir + "/native";
        setenv("XDG_RUNTIME_DIR", FDir.c_str(), 1);
        setenv("HOME", FDir.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", FDir.c_str(), 1);
        setenv("PULSE_STATE_PATH", FDir.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        FPid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no",
                      "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr", "-L",
                      "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                      "module-null-sink sink_name=hk_null rate=44100 channels=2"});
        if (FPid < 0) return Fail("pulseaudio could not be run (is it installed?)");
        for (int i = 0; i < 100; ++i) {
            if (Run({"pactl", "info"}) == 0) {
                if (Run({"pactl", "set-default-sink", "hk_null"}) != 0 ||
                    Run({"pactl", "set-default-source", "hk_null.monitor"}) != 0)
                    return Fail("the null sink could not be made the default");
                return true;
            }
            int status;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return Fail("pulseaudio exited at start");
            }
            std::this_thread::sleep_for(100ms);
        }
        return Fail("pulseaudio did not answer within 10 s");
    }

    // Ends the server as its owner would (SIGTERM; SIGKILL after 5 s).
    void Stop() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int status;
        for (int i = 0; i < 50 && waitpid(FPid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(100ms);
        if (waitpid(FPid, &status, WNOHANG) == 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, &status, 0);
        }
        FPid = -1;
    }

    ~PulseServer() {
        Stop();
        RemoveDir();
    }

private:
    void RemoveDir() {
        if (FDir.empty()) return;
        std::error_code ec;
        fs::remove_all(FDir, ec);
        FDir.clear();
    }
    bool Fail(const std::string& why) {
        error = "PulseAudio could not be started: " + why;
        return false;
    }
    std::string FDir;
    pid_t FPid = -1;
};

} // namespace pulse_test
