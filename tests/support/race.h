// Processes that race on one database: each child is forked, waits until the
// parent lets them all go at once, writes its findings to its pipe and exits.
// The parent waits for every child (one that hangs is killed after the hang
// guard) and reads what each wrote; the findings must fit a pipe's buffer.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"

namespace orv::test {

struct RaceChild {
    std::string output;  // what the child wrote
    int status = -1;     // its wait status
    bool exitedOk() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `children` children, each `child(go, out)`: it reads one byte (or the
// end) from `go` before it starts, writes to `out`, and never returns.
inline std::vector<RaceChild> race(int children, const std::function<void(int go, int out)>& child) {
    std::vector<RaceChild> result(static_cast<size_t>(children));
    int go[2];
    if (::pipe(go) != 0) {
        ADD_FAILURE() << "no pipe for the start";
        return result;
    }
    std::vector<pid_t> pids;
    std::vector<int> outputs;
    for (int k = 0; k < children; ++k) {
        int out[2];
        if (::pipe(out) != 0) break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(out[0]);
            ::close(out[1]);
            break;
        }
        if (pid == 0) {
            ::close(go[1]);
            ::close(out[0]);
            child(go[0], out[1]);
            ::_exit(1);
        }
        ::close(out[1]);
        pids.push_back(pid);
        outputs.push_back(out[0]);
    }
    ::close(go[0]);
    ::close(go[1]);  // every child starts now
    EXPECT_EQ(pids.size(), result.size()) << "not every child could be started";
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (size_t i = 0; i < pids.size(); ++i) {
        int st = 0;
        while (::waitpid(pids[i], &st, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "child " << i << " still runs after the hang guard: killed";
                ::kill(pids[i], SIGKILL);
                ::waitpid(pids[i], &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result[i].status = st;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(outputs[i], buf, sizeof buf)) > 0) result[i].output.append(buf, static_cast<size_t>(n));
        ::close(outputs[i]);
    }
    return result;
}

}  // namespace orv::test
