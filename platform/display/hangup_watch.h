// HangupWatch: tells when the peer of a socket has hung up (closed its side,
// or the connection failed) without reading what waits in the socket, so a
// page whose reading pauses is still seen to go however much it sent before.
// One epoll set holds every socket watched; the I/O context waits on it. Each
// socket's callback runs once, on the I/O context's thread; watch and forget
// may be called from any thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include <functional>
#include <map>
#include <mutex>

namespace orv::display {

class HangupWatch {
public:
    explicit HangupWatch(boost::asio::io_context& ioc);  // raises when no epoll set can be made
    ~HangupWatch();
    HangupWatch(const HangupWatch&) = delete;
    HangupWatch& operator=(const HangupWatch&) = delete;

    // `gone` runs once when the peer of socket `fd` hangs up (at once when it has already).
    void watch(int fd, std::function<void()> gone);
    // `fd` is no longer watched; before the socket closes.
    void forget(int fd);

private:
    void wait();
    void ready();

    boost::asio::posix::stream_descriptor set_;
    std::mutex m_;
    std::map<int, std::function<void()>> watched_;
};

}  // namespace orv::display
