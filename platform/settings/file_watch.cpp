#include "platform/settings/file_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace orv::settings {

namespace {

// Bumped in the child of every fork: a watch's thread does not survive one.
std::atomic<uint64_t> gForks{0};

uint64_t forkEpoch() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1); }); });
    return gForks.load();
}

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

std::shared_ptr<FileWatch> FileWatch::start(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const uint64_t epoch = forkEpoch();
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::inotify_add_watch(fd, folder.c_str(), kEvents) < 0) {
        ::close(fd);
        return nullptr;
    }
    auto watch = std::make_shared<FileWatch>(fd, file.filename().string(), epoch);
    try {
        std::thread([watch] { watch->run(); }).detach();
    } catch (...) {
        ::close(fd);
        return nullptr;
    }
    return watch;
}

bool FileWatch::alive() const noexcept {
    return alive_.load(std::memory_order_acquire) && epoch_ == gForks.load(std::memory_order_relaxed);
}

void FileWatch::run() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bool ended = false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                generation_.fetch_add(1, std::memory_order_acq_rel);
            } else if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                ended = true;
            } else if (e->len && name_ == e->name) {
                generation_.fetch_add(1, std::memory_order_acq_rel);
            }
        }
        if (ended) break;
    }
    // Past here changes go unseen: readers look at the file again.
    alive_.store(false, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    ::close(fd_);
}

}  // namespace orv::settings
