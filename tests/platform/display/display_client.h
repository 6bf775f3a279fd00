// A test's side of the display server: the server running on a thread of its
// own with the test form on its menu, and plain HTTP and WebSocket clients
// over real sockets, each read bounded in time so that no test can hang.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/display/server.h"
#include "platform/forms/json.h"
#include "tests/support/components.h"
#include "tests/support/eventually.h"

namespace orv::display::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using forms::Json;

// A reply that never comes ends the read; any reply that comes is waited for.
inline void boundReads(tcp::socket& s) {
    timeval t{orv::test::kHangGuard.count(), 0};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

// The server with the test form as sub-item "PROVA"; what it traces and the
// components it created are kept for the test to read once it has stopped.
class Running {
public:
    explicit Running(Options options = {}) : server_(std::move(options), host()), thread_([this] { server_.run(); }) {}
    ~Running() { stop(); }

    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    Server& server() { return server_; }
    uint16_t port() { return server_.port(); }
    const std::string& token() { return server_.token(); }
    std::vector<std::string> traces() {
        std::lock_guard lock(m_);
        return traces_;
    }
    bool traced(const std::string& part) {
        for (const auto& t : traces())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // After stop(): the forms the server created, in order.
    const std::vector<Variant>& created() const { return created_; }

private:
    Host host() {
        Host h;
        h.menu = [] { return std::vector<MenuItem>{{"PROVA", "Prova", "ORVTest.frmProva"}, {"ROTTA", "Rotta", "ORVTest.Nessuna"}}; };
        h.open = [this](const MenuItem& item) {
            Variant v(CreateObject(item.progId));
            created_.push_back(v);
            Opened o;
            if (v.isObject()) o.form = query<forms::Form>(v.asUnknown());
            o.keep.push_back(std::move(v));
            return o;
        };
        h.trace = [this](const std::string& line) {
            std::lock_guard lock(m_);
            traces_.push_back(line);
        };
        return h;
    }

    std::mutex m_;
    std::vector<std::string> traces_;
    std::vector<Variant> created_;
    Server server_;
    std::thread thread_;
};

struct Reply {
    unsigned status = 0;
    std::string type, body;
};

inline Reply get(uint16_t port, const std::string& target, const std::string& origin = {}) {
    net::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    boundReads(s);
    http::request<http::empty_body> req(http::verb::get, target, 11);
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!origin.empty()) req.set(http::field::origin, origin);
    http::write(s, req);
    beast::flat_buffer b;
    http::response<http::string_body> res;
    http::read(s, b, res);
    return {res.result_int(), std::string(res[http::field::content_type]), res.body()};
}

// One page's WebSocket.
class Page {
public:
    // Connects to /ws with `query` (the token) and `origin`; raises when the handshake is refused.
    Page(uint16_t port, const std::string& query, const std::string& origin = {}) : ws_(ioc_) {
        ws_.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        boundReads(ws_.next_layer());
        ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
            if (!origin.empty()) r.set(http::field::origin, origin);
        }));
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws" + query);
    }
    void send(const std::string& text) { ws_.write(net::buffer(text)); }
    void sendBinary(const std::string& bytes) {
        ws_.binary(true);
        ws_.write(net::buffer(bytes));
        ws_.text(true);
    }
    std::string receive() {
        beast::flat_buffer b;
        ws_.read(b);
        return beast::buffers_to_string(b.data());
    }
    Json ask(const std::string& text) {
        send(text);
        return Json::parse(receive());
    }
    // Drops the connection without a closing handshake, as a crashed browser does.
    void drop() {
        beast::error_code ec;
        ws_.next_layer().close(ec);
    }

private:
    net::io_context ioc_;
    websocket::stream<tcp::socket> ws_;
};

}  // namespace orv::display::test
