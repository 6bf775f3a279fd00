// Plain client sockets to a server on 127.0.0.1, for the display server's
// tests and its benchmark: a connection with bounded waits, and a request
// sent as it stands with the reply read until the server closes.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace orv::test {

// A client socket connected to 127.0.0.1:`port`, its reads bounded by five
// seconds (its sends too, with `boundSends`), or -1.
inline int connectTo(uint16_t port, bool boundSends = false) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    timeval t{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    if (boundSends) ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Sends `request` as it stands and reads until the server closes or goes
// quiet; the reply, kept up to about `keep` bytes.
inline std::string sendRaw(uint16_t port, const std::string& request, size_t keep = std::string::npos,
                           bool boundSends = false) {
    const int s = connectTo(port, boundSends);
    if (s < 0) return {};
    std::string reply;
    if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
            if (reply.size() < keep) reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(s);
    return reply;
}

}  // namespace orv::test
