// The time that the job server (orvhost jobs, and the queue's functions in
// this process) takes for now, set by a test: ORV_JOBS_CLOCK names a file of
// seconds since 1970 (UTC), written whole at each change. A test moves the
// clock past a lease or a schedule instead of waiting for it; the variable
// and the file go when the clock does.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orv::test {

class JobClock {
public:
    JobClock(std::filesystem::path file, int64_t now) : file_(std::move(file)) {
        set(now);
        ::setenv("ORV_JOBS_CLOCK", file_.c_str(), 1);
    }
    ~JobClock() {
        ::unsetenv("ORV_JOBS_CLOCK");
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    JobClock(const JobClock&) = delete;
    JobClock& operator=(const JobClock&) = delete;

    void set(int64_t now) {
        const std::filesystem::path tmp = file_.string() + ".new";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << now << "\n";
        }
        std::filesystem::rename(tmp, file_);
        now_ = now;
    }
    void advance(int64_t seconds) { set(now_ + seconds); }
    int64_t now() const { return now_; }

private:
    std::filesystem::path file_;
    int64_t now_ = 0;
};

}  // namespace orv::test
