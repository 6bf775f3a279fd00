#include "platform/display/server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/com/com_error.h"
#include "platform/display/desk.h"
#include "platform/display/hangup_watch.h"
#include "platform/display/page_assets.h"
#include "platform/display/token.h"
#include "platform/display/trace_writer.h"

namespace orv::display {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr size_t kHeaderLimit = 8 * 1024;
constexpr size_t kBodyLimit = 16 * 1024;
// A message up to this size is read (in pieces) and refused as too large;
// beyond it the connection itself is closed as too big.
constexpr size_t kHardMessageLimit = 16 * 1024 * 1024;
// Connections for requests beside the pages, at most.
constexpr size_t kSpareConnections = 16;
// Files the process keeps for the rest of its work (the database, the
// libraries of the forms, the trace) below its file limit.
constexpr size_t kFilesKept = 16;
// What may wait to be sent to one page; a page that reads nothing while more
// is queued has its connection closed.
constexpr size_t kMaxQueued = 4 * 1024 * 1024;
// Messages of one page waiting for the forms.
constexpr size_t kMaxUnanswered = 32;
// How long a client told that the desk is full waits before it tries again.
constexpr int kRetryAfterSeconds = 30;
constexpr size_t kShownText = 100;

// At most kShownText bytes of a text from outside.
std::string shown(std::string_view s) { return cut(s, kShownText); }

// The files the process has open now.
size_t filesOpen() {
    size_t n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n > 0 ? n - 1 : 0;  // less the listing's own
}

// The value of `name` in the query of `target` ("" when absent).
std::string_view queryValue(std::string_view target, std::string_view name) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

struct Server::Impl {
    Options options;
    Host host;
    std::string token;
    // The connections alive (pages and requests) and the pages among them;
    // counted down from the forms' thread too, where a page's last reference goes.
    std::atomic<size_t> live{0}, pages{0};
    // The bounds, set at start below the process's file limit.
    size_t maxConnections = 0, maxPages = 0;
    // Network thread only: the connections waiting for a request (oldest
    // first). Before the I/O context, which ends the sessions still open when it goes.
    std::list<std::weak_ptr<void>> idle;
    std::function<void(const std::shared_ptr<void>&)> drop;
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    // Paused pages' sockets, watched for their peers going (made before the
    // bound below, which counts its file).
    HangupWatch hangups{ioc};
    uint16_t port = 0;
    Inbox inbox;
    std::atomic<uint64_t> nextPage{1};
    std::atomic<bool> stopped{false};
    net::steady_timer retry{ioc};
    // Every trace line of the server and of its desk, written on a thread of its own.
    TraceWriter writer;
    std::chrono::steady_clock::time_point lastAcceptError{};

    Impl(Options o, Host h)
        : options(std::move(o)), host(std::move(h)),
          writer(options.tracedLine, options.tracedPerMinute, options.clock, [this](const std::string& l) { out(l); }) {
        token = options.token.empty() ? makeToken() : options.token;
        tcp::endpoint at(net::ip::make_address("127.0.0.1"), options.port);
        beast::error_code ec;
        acceptor.open(at.protocol(), ec);
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(at, ec);
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec)
            throw ComError(vberr::InvalidCall,
                           "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + ec.message(), "display");
        port = acceptor.local_endpoint().port();
        bound();
    }

    // Pages and requests together stay below the files the process may open,
    // less those it has and those it keeps for its other work.
    void bound() {
        const size_t wanted = std::max<size_t>(options.maxPages, 1) + kSpareConnections;
        size_t room = wanted;
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
            const size_t have = filesOpen() + kFilesKept;
            room = files.rlim_cur > have ? static_cast<size_t>(files.rlim_cur) - have : 0;
        }
        maxConnections = std::max<size_t>(std::min(wanted, room), 2);
        const size_t spare = std::min(kSpareConnections, std::max<size_t>(maxConnections / 4, 1));
        maxPages = std::min(std::max<size_t>(options.maxPages, 1), maxConnections - spare);
        if (maxPages < options.maxPages)
            std::cerr << "serve: the file limit of " << files.rlim_cur << " leaves room for " << maxPages
                      << " pages and " << maxConnections << " connections at once\n";
    }

    // A trace line of the network thread or of the desk: handed to the
    // writer, so that neither waits for the trace.
    void trace(std::string_view line) { writer.push(line); }
    // On the writer's thread.
    void out(const std::string& line) {
        if (host.trace) host.trace(line);
        else std::cerr << "serve: " << line << "\n";
    }

    // Closes the connection that has waited longest for its request; false when none waits.
    bool evictIdle() {
        while (!idle.empty()) {
            std::shared_ptr<void> s = idle.front().lock();
            if (!s) {
                idle.pop_front();
                continue;
            }
            drop(s);  // takes it off the list
            return true;
        }
        return false;
    }

    // Why the request may not be served, "" when it may.
    std::string refusal(const http::request<http::string_body>& req) const {
        auto origin = req.find(http::field::origin);
        if (origin != req.end()) {
            std::string_view o(origin->value().data(), origin->value().size());
            const std::string self = ":" + std::to_string(port);
            if (o != "http://127.0.0.1" + self && o != "http://localhost" + self)
                return "requests from another origin (" + shown(o) + ") are not served";
        }
        std::string_view target(req.target().data(), req.target().size());
        std::string_view given = queryValue(target, "token");
        if (given.empty()) return "the session token is missing";
        if (!sameToken(given, token)) return "the session token is wrong";
        return {};
    }

    void accept();
};

namespace {

class WsSession : public Outlet, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(Server::Impl& s, tcp::socket socket, uint64_t page)
        : server_(s), ws_(std::move(socket)), page_(page) {
        ++server_.live;
        ++server_.pages;
    }
    ~WsSession() override {
        unwatch();
        leave();
    }

    void start(http::request<http::string_body> req) {
        // A page that answers no ping for the idle time is gone: its connection closes.
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(kHardMessageLimit);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->ended(ec);
            self->read();
        });
    }

    // A reply of the forms: it answers one of the messages handed to them.
    void send(std::string text) override {
        net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->done_) return;
            if (self->unanswered_ > 0) --self->unanswered_;
            if (self->paused_ && self->unanswered_ < kMaxUnanswered / 2) {
                self->paused_ = false;
                self->unwatch();
                self->read();
            }
            self->queue(std::move(text));
        });
    }

private:
    // Network thread: a text for the page, after those waiting.
    void queue(std::string text) {
        queued_ += text.size();
        if (queued_ > kMaxQueued) {
            server_.trace("closed the connection of page " + std::to_string(page_) + ": it reads none of the " +
                          std::to_string(queued_) + " bytes waiting for it");
            outbox_.clear();
            queued_ = 0;
            // The page goes as if it had closed: its waiting messages with it.
            return ended(net::error::operation_aborted);
        }
        outbox_.push_back(std::move(text));
        if (outbox_.size() == 1) write();
    }

    // The connection no longer counts among those open (once).
    void leave() {
        if (left_) return;
        left_ = true;
        --server_.live;
        --server_.pages;
    }

    void read() {
        ws_.async_read_some(buffer_, 64 * 1024, [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->piece(ec, n);
        });
    }

    void piece(beast::error_code ec, size_t n) {
        if (ec) return ended(ec);
        total_ += n;
        if (total_ > server_.options.maxMessage) buffer_.clear();  // only its size is kept
        if (!ws_.is_message_done()) return read();
        if (total_ > server_.options.maxMessage) {
            std::string why = "the message of " + std::to_string(total_) + " bytes is larger than the bound of " +
                              std::to_string(server_.options.maxMessage) + " bytes";
            server_.trace("refused for page " + std::to_string(page_) + ": " + why);
            forms::Json o = forms::Json::object();
            o.set("ok", false);
            o.set("error", why);
            // The server's own answer: the message never reached the forms, nor counts among theirs.
            queue(o.dump());
        } else if (!ws_.got_text()) {
            server_.trace("refused for page " + std::to_string(page_) + ": a binary message");
            queue(R"({"ok":false,"error":"the page speaks in text messages"})");
        } else {
            server_.inbox.push({Event::Kind::Message, page_, shared_from_this(), beast::buffers_to_string(buffer_.data())});
            ++unanswered_;
        }
        buffer_.clear();
        total_ = 0;
        // A page whose messages the forms have not answered yet waits before
        // its next one is read: the forms' queue holds a bounded few of it.
        if (unanswered_ >= kMaxUnanswered) {
            paused_ = true;
            return watchPaused();
        }
        read();
    }

    // While its reading pauses, a page that closes its connection is still
    // seen to go at once, however much it sent before: its messages waiting
    // for the forms go with it and its slot is free. A page that goes on
    // sending is alive; its reading resumes with the forms' answers.
    void watchPaused() {
        watched_ = beast::get_lowest_layer(ws_).socket().native_handle();
        server_.hangups.watch(watched_, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                net::post(self->ws_.get_executor(), [self] {
                    if (!self->done_ && self->paused_) self->ended(net::error::eof);
                });
        });
    }
    // Before the socket closes or reading resumes.
    void unwatch() {
        if (watched_ < 0) return;
        server_.hangups.forget(watched_);
        watched_ = -1;
    }

    void write() {
        ws_.text(true);
        ws_.async_write(net::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                self->outbox_.clear();
                self->queued_ = 0;
                return;
            }
            self->queued_ -= self->outbox_.front().size();
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->write();
        });
    }

    void ended(beast::error_code ec) {
        if (done_) return;
        done_ = true;
        if (ec != websocket::error::closed && ec != net::error::operation_aborted)
            server_.trace("the connection of page " + std::to_string(page_) + " ended: " + ec.message());
        // Its file goes now, though the forms may hold the session a while longer.
        unwatch();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        leave();
        // Its messages the forms have not taken yet go with it: nothing is done for a page that is gone.
        server_.inbox.closed(page_);
    }

    Server::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    uint64_t page_;
    beast::flat_buffer buffer_;
    size_t total_ = 0;
    std::deque<std::string> outbox_;
    size_t queued_ = 0;  // bytes in the outbox
    // Messages handed to the forms less the replies they sent (each message
    // has one, or more); reading pauses at the bound. The server's own
    // refusals of messages that never reached the forms count neither way.
    size_t unanswered_ = 0;
    bool paused_ = false;
    int watched_ = -1;  // the socket while it is watched for its peer going
    bool done_ = false;
    bool left_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Server::Impl& s, tcp::socket socket) : server_(s), stream_(std::move(socket)) { ++server_.live; }
    ~HttpSession() {
        leaveIdle();
        --server_.live;
    }

    // Closes the connection at once (its pending read ends).
    void drop() {
        leaveIdle();
        beast::error_code ec;
        stream_.socket().close(ec);
    }

    void read() {
        // Until a request has come, the connection may be closed to make room for another.
        leaveIdle();
        server_.idle.push_back(weak_from_this());
        idle_ = std::prev(server_.idle.end());
        waiting_ = true;
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(kBodyLimit);
        // A connection that stays silent past the deadline is closed: its file is not kept.
        stream_.expires_after(server_.options.requestDeadline);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->onRead(ec);
        });
    }

private:
    void leaveIdle() {
        if (waiting_) server_.idle.erase(idle_);
        waiting_ = false;
    }

    void onRead(beast::error_code ec) {
        leaveIdle();
        // A connection that ends before sending anything (a browser's spare
        // connection, one closed to make room) is no refusal.
        if (ec == http::error::end_of_stream || ec == net::error::operation_aborted || ec == beast::error::timeout ||
            (ec && !parser_->got_some()))
            return close();
        if (ec) {
            server_.trace("refused a request that could not be read: " + ec.message());
            return reply(http::status::bad_request, "text/plain", "refused: " + ec.message() + "\n", false);
        }
        request_ = parser_->release();
        const std::string why = server_.refusal(request_);
        const std::string path(pathOf(std::string_view(request_.target().data(), request_.target().size())));
        if (!why.empty()) {
            server_.trace("refused " + shown(std::string_view(request_.method_string().data(),
                                                              request_.method_string().size())) +
                          " " + shown(path) + ": " + why);
            return reply(http::status::forbidden, "text/plain", "refused: " + why + "\n", false);
        }
        if (websocket::is_upgrade(request_)) {
            if (path != "/ws") return reply(http::status::not_found, "text/plain", "refused: no such socket\n", false);
            if (server_.pages >= server_.maxPages) return full();
            stream_.expires_never();
            const uint64_t page = server_.nextPage++;
            std::make_shared<WsSession>(server_, stream_.release_socket(), page)->start(std::move(request_));
            return;
        }
        if (request_.method() != http::verb::get && request_.method() != http::verb::head)
            return reply(http::status::method_not_allowed, "text/plain", "refused: only GET is served\n",
                         request_.keep_alive());
        const Asset* a = findAsset(path);
        if (!a) {
            server_.trace("refused GET " + shown(path) + ": no such file");
            return reply(http::status::not_found, "text/plain", "refused: no such file " + shown(path) + "\n",
                         request_.keep_alive());
        }
        if (a->type == "text/html" && server_.pages >= server_.maxPages) return full();
        std::string body(a->body);
        if (a->type == "text/html") {
            // The page takes the token along into its asset and socket addresses.
            for (size_t at; (at = body.find("{{TOKEN}}")) != std::string::npos;) body.replace(at, 9, server_.token);
        }
        reply(http::status::ok, std::string(a->type) + "; charset=utf-8", std::move(body), request_.keep_alive());
    }

    // Every page the server may keep open at once is open: the client is told
    // so, in the user's language, and when to try again.
    void full() {
        const std::string n = std::to_string(server_.maxPages);
        server_.trace("refused a page: " + n + " pages are open, as many as are served at once");
        reply(http::status::service_unavailable, "text/html; charset=utf-8",
              "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\"><title>Server occupato</title></head>"
              "<body><h1>Server occupato</h1><p>Sono aperte " + n +
                  " pagine, quante il server ne serve insieme. Chiudere una pagina non più in uso e riprovare "
                  "tra qualche istante.</p></body></html>\n",
              false, kRetryAfterSeconds);
    }

    void reply(http::status status, std::string type, std::string body, bool keepAlive, int retryAfter = 0) {
        auto res = std::make_shared<http::response<http::string_body>>(status, 11);
        if (retryAfter > 0) res->set(http::field::retry_after, std::to_string(retryAfter));
        res->set(http::field::content_type, type);
        res->set(http::field::cache_control, "no-store");
        res->set("Referrer-Policy", "no-referrer");
        res->keep_alive(keepAlive);
        if (request_.method() != http::verb::head) res->body() = std::move(body);
        res->prepare_payload();
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec || !res->keep_alive()) return self->close();
            self->read();
        });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    Server::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    std::list<std::weak_ptr<void>>::iterator idle_;
    bool waiting_ = false;
};

}  // namespace

void Server::Impl::accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;  // closed by stop()
        if (ec) {
            // No file left for the connection (or another passing failure): the
            // connection waiting longest for its request makes room, and the
            // server tries again in a moment; it never stops accepting.
            // Only to standard error, at most once a second: with no file left
            // the company database may not be open for a trace line either.
            if (const auto now = std::chrono::steady_clock::now(); now - lastAcceptError >= std::chrono::seconds(1)) {
                lastAcceptError = now;
                std::cerr << "serve: could not accept a connection (error " << ec.value() << ")\n";
            }
            evictIdle();
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](beast::error_code e) {
                if (!e) accept();
            });
            return;
        }
        if (live >= maxConnections && !evictIdle()) {
            trace("refused a connection: " + std::to_string(live.load()) + " connections are open");
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<HttpSession>(*this, std::move(socket))->read();
        }
        accept();
    });
}

Server::Server(Options options, Host host) : impl_(std::make_unique<Impl>(std::move(options), std::move(host))) {
    impl_->drop = [](const std::shared_ptr<void>& s) { static_cast<HttpSession*>(s.get())->drop(); };
}

Server::~Server() = default;

uint16_t Server::port() const noexcept { return impl_->port; }
const std::string& Server::token() const noexcept { return impl_->token; }
std::string Server::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token; }

void Server::run() {
    impl_->accept();
    std::thread network([this] { impl_->ioc.run(); });
    struct Join {
        Impl& impl;
        std::thread& t;
        ~Join() {
            impl.ioc.stop();
            t.join();
        }
    } join{*impl_, network};
    // The desk's lines pass the trace's one limit too.
    Host desk = impl_->host;
    desk.trace = [this](const std::string& line) { impl_->trace(line); };
    Desk(desk, impl_->inbox).run();
    // What waits for the trace, and the counts of the lines left out, go before the server ends.
    impl_->writer.finish();
}

void Server::stop() {
    if (impl_->stopped.exchange(true)) return;
    impl_->inbox.push({Event::Kind::Stop, 0, nullptr, {}});
}

}  // namespace orv::display
