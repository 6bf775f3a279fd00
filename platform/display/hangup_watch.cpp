/*
 * Waits on one epoll set through the I/O context and runs a socket's stored callback when its peer
 * hangs up. The constructor arms the wait; each wake-up collects the ended sockets, runs their
 * callbacks and arms it again. The mutex guards the callback map, which callers on other threads
 * change too.
 */
#include "platform/display/hangup_watch.h"

#include <sys/epoll.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/com/com_error.h"

namespace orv::display {

namespace {

int makeSet() {
    const int fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (fd < 0)
        throw ComError(vberr::InvalidCall, std::string("cannot watch the pages' connections: ") + std::strerror(errno),
                       "display");
    return fd;
}

}  // namespace

HangupWatch::HangupWatch(boost::asio::io_context& ioc) : set_(ioc, makeSet()) { wait(); }

HangupWatch::~HangupWatch() {
    boost::system::error_code ignored;
    set_.close(ignored);
}

void HangupWatch::watch(int fd, std::function<void()> gone) {
    {
        // Stored before the socket joins the set: the hang-up may be reported at once, and ready()
        // must find the callback.
        std::lock_guard lock(m_);
        watched_[fd] = std::move(gone);
    }
    // Only the hang-up is asked for: data waiting in the socket does not wake the set.
    epoll_event e{};
    e.events = EPOLLRDHUP;  // EPOLLHUP and EPOLLERR come unasked
    e.data.fd = fd;
    if (::epoll_ctl(set_.native_handle(), EPOLL_CTL_ADD, fd, &e) != 0 &&
        !(errno == EEXIST && ::epoll_ctl(set_.native_handle(), EPOLL_CTL_MOD, fd, &e) == 0)) {
        // Not watched: the socket is no longer open, so its peer counts as gone.
        std::function<void()> now;
        {
            std::lock_guard lock(m_);
            if (auto it = watched_.find(fd); it != watched_.end()) {
                now = std::move(it->second);
                watched_.erase(it);
            }
        }
        // Posted, so that it runs on the I/O context's thread and not inside the caller's watch().
        if (now) boost::asio::post(set_.get_executor(), std::move(now));
    }
}

void HangupWatch::forget(int fd) {
    std::lock_guard lock(m_);
    // Already reported or never watched: the set no longer holds it.
    if (watched_.erase(fd) == 0) return;
    ::epoll_ctl(set_.native_handle(), EPOLL_CTL_DEL, fd, nullptr);
}

void HangupWatch::wait() {
    set_.async_wait(boost::asio::posix::stream_descriptor::wait_read, [this](boost::system::error_code ec) {
        if (ec) return;  // the set closed with the server
        ready();
        wait();
    });
}

void HangupWatch::ready() {
    epoll_event events[64];
    // Takes at most 64 without blocking; with 70 ended, the other 6 keep the set readable for the
    // next wait.
    const int n = ::epoll_wait(set_.native_handle(), events, 64, 0);
    std::vector<std::function<void()>> gone;
    {
        std::lock_guard lock(m_);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            ::epoll_ctl(set_.native_handle(), EPOLL_CTL_DEL, fd, nullptr);
            if (auto it = watched_.find(fd); it != watched_.end()) {
                gone.push_back(std::move(it->second));
                watched_.erase(it);
            }
        }
    }
    // Run with the mutex released, since a callback may call watch() or forget(), which lock it.
    for (auto& g : gone) g();
}

}  // namespace orv::display
