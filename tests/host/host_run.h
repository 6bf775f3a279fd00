// Runs orvhost in a child process that shares the test's environment, its
// output and error text kept in files beside the test's registry file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/components.h"

namespace orv {

struct Outcome {
    int rc = -1;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts orvhost with `args` in a child process that shares this test's
// environment, its output in `out` and its errors in `err` (one file when they
// name the same); `inChild` runs in the child just before the program.
template <class F = void (*)()>
pid_t startOrvhost(const std::vector<std::string>& args, const std::filesystem::path& out,
                   const std::filesystem::path& err, F inChild = [] {}) {
    std::string exe = test::orvhostPath().string();
    std::vector<std::string> copy = args;
    pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = err == out ? o : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        inChild();
        std::vector<char*> argv{exe.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs orvhost with `args` in a child process that shares this test's environment.
inline Outcome orvhost(const std::vector<std::string>& args) {
    std::filesystem::path dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    std::filesystem::path out = dir / "host.out", err = dir / "host.err";
    pid_t pid = startOrvhost(args, out, err);
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// orvhost in a child process (a server, say), killed on the way out unless it ended.
class Server {
public:
    // `inChild` runs in the child just before the program.
    Server(const std::vector<std::string>& args, std::filesystem::path out, void (*inChild)() = [] {})
        : out_(std::move(out)) {
        pid_ = startOrvhost(args, out_, out_, inChild);
    }
    ~Server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void signal(int sig) { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }
    // The exit status; -1 when it did not end within `limit` (it is then killed) or died by a signal.
    // Asked once at least: a limit of 0 asks whether it has ended.
    int wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            ::usleep(20000);
        }
        return -1;
    }
    std::string output() const { return slurp(out_); }

private:
    pid_t pid_ = 0;
    std::filesystem::path out_;
};

}  // namespace orv
