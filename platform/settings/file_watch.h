// FileWatch: tells, without a system call, whether a file may have changed.
// A thread of its own waits on the kernel's change events for the file's
// folder and counts those that touch the file; a reader compares the count
// with the one it last saw. A watch that can no longer see every change (its
// folder went away, the events overflowed, the process forked) says so, and
// its reader falls back to looking at the file itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orv::settings {

class FileWatch {
public:
    // A watch on `file`, or nullptr when its folder cannot be watched.
    static std::shared_ptr<FileWatch> start(const std::filesystem::path& file);

    // Every change since the watch started is counted in `generation`.
    bool alive() const noexcept;
    uint64_t generation() const noexcept { return generation_.load(std::memory_order_acquire); }

    FileWatch(int fd, std::string name, uint64_t epoch) : fd_(fd), name_(std::move(name)), epoch_(epoch) {}
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    void run();

    int fd_;
    std::string name_;
    uint64_t epoch_;  // the process generation (forks) the watch belongs to
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> alive_{true};
};

}  // namespace orv::settings
