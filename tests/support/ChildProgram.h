// A program a test runs in a child process of its own: started with its output in a log file,
// waited on for a file its work writes, and ended by a signal as an operator's desktop ends it.
// One child at a time per object; one still running when the object goes is killed.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mstest {

class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() {
        if (pid_ > 0)
            End(SIGKILL);
    }

    // Starts `program` (no arguments, this process's environment with the "NAME=value"
    // settings of `environment` over it) with its standard output and error in `log`. False
    // when it could not be started.
    bool Start(const std::string& program, const std::filesystem::path& log,
               std::vector<std::string> environment = {}) {
        log_ = log;
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        std::vector<char*> envp;
        for (std::string& setting : environment)
            envp.push_back(setting.data());
        for (char** e = environ; *e; ++e) {
            const std::string_view name(*e, std::strcspn(*e, "="));
            if (std::none_of(environment.begin(), environment.end(), [&](const std::string& s) {
                    return s.size() > name.size() && s.compare(0, name.size(), name) == 0 &&
                           s[name.size()] == '=';
                }))
                envp.push_back(*e);
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const bool started =
            posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            pid_ = -1;
        return started;
    }

    // The first file in `folder` that `ready` takes, looked for again at every change in the
    // folder; empty when the child ended first or 90 s passed (a bound, not a pace).
    std::filesystem::path
    WaitForFile(const std::filesystem::path& folder,
                const std::function<bool(const std::filesystem::path&)>& ready) {
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::filesystem::path found;
        while (found.empty() && std::chrono::steady_clock::now() < end) {
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (ready(e.path()))
                    found = e.path();
            if (!found.empty() || pid_ <= 0)
                break;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0) {
                char events[4096];
                while (read(watch, events, sizeof events) > 0) {
                }
            }
        }
        close(watch);
        return found;
    }

    // Sends `signo` and returns the child's wait status once it ended (or the status it ended
    // with by itself).
    int End(int signo) {
        if (pid_ <= 0)
            return status_;
        kill(pid_, signo);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

    // Sends `signo` and returns the child's wait status once it ended; nothing when it still
    // runs `bound` later (a hang guard, not a pace), and it is killed then.
    std::optional<int> EndWithin(int signo, std::chrono::milliseconds bound) {
        // The end is waited for on a descriptor of the process, which it makes readable.
        const int process = pid_ > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)) : -1;
        if (process < 0)
            return End(signo);
        kill(pid_, signo);
        pollfd p{process, POLLIN, 0};
        int ready = 0;
        do
            ready = poll(&p, 1, static_cast<int>(bound.count()));
        while (ready < 0 && errno == EINTR);
        close(process);
        if (ready == 0) {
            End(SIGKILL);
            return std::nullopt;
        }
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

    // What the child wrote so far, for a failure's message.
    std::string Log() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::filesystem::path log_;
};

} // namespace mstest
