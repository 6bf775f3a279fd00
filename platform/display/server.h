// The display server: the window system's stand-in for a browser. It listens
// on 127.0.0.1 only, serves the page (assets built into the binary) and one
// WebSocket per page, over which the page asks for the menu, opens a menu
// sub-item's form and sends the person's input in the terms of the form's
// description; the answers are the form session's lines (form_session.h).
//
// Every request carries the session token (?token=…) and a request whose
// Origin is not this server's is refused, so that neither another local user
// nor another site in the person's browser can drive the forms. Refusals are
// answered with a clear text and written to the trace. Every line the server
// writes to the trace (its own and the desk's) passes one per-minute limit,
// is made valid UTF-8 and has what came from outside cut short.
//
// Network work runs on a thread of its own; the forms run on the thread that
// calls run(), one event at a time, as the form model requires (desk.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/form.h"
#include "platform/forms/form_session.h"

namespace orv::display {

// One sub-item of the menu that the user may open.
struct MenuItem {
    std::string code, caption, progId;
};

// A sub-item's form, with what must live as long as it: the object created by
// ProgID (a form, or a user component's entry class) and its services.
struct Opened {
    std::vector<Variant> keep;
    Ref<forms::Form> form;
};

// What the host supplies; each runs on the forms' thread.
struct Host {
    // The sub-items the user may open, in menu order.
    std::function<std::vector<MenuItem>()> menu;
    // Opens a sub-item's form by its ProgID, as the suite's client does.
    std::function<Opened(const MenuItem& item)> open;
    // Runs one input line of a page on its form session and gives the reply;
    // unset, the session's own line. The host adds its own inputs here (a
    // field's lookup, a grid cell).
    std::function<std::string(forms::FormSession& session, const std::string& line)> line;
    // Writes one trace line (refusals, closed connections, opened forms).
    std::function<void(const std::string& line)> trace;
};

struct Options {
    uint16_t port = 0;               // 0: a free one
    std::string token;               // empty: a random one (makeToken)
    size_t maxMessage = 64 * 1024;   // a larger WebSocket message is refused
    // Pages open at once; a client beyond them is answered 503 (the page that
    // says the desk is full). Lowered at start so that pages and requests
    // together stay below the files the process may open.
    size_t maxPages = 64;
    // A connection that has sent no request for this long is closed.
    std::chrono::milliseconds requestDeadline{10000};
    // Trace lines written per minute; the others are counted, and the count
    // is written with the next line of a later minute (or at the end).
    int tracedPerMinute = 60;
    // A trace line as stored is cut to this many bytes (the host's own
    // start of the line, if it adds one, left out of the room).
    size_t tracedLine = 300;
    // The clock of that minute (a test sets its own).
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

class Server {
public:
    // Binds 127.0.0.1:port at once (raises when it cannot).
    Server(Options options, Host host);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const noexcept;
    const std::string& token() const noexcept;
    // The page's address with the token: http://127.0.0.1:PORT/?token=…
    std::string url() const;

    // Serves until stop(); the forms run on the calling thread. Forms still
    // open at the end are closed as if their pages had gone.
    void run();
    // From any thread, a signal handler's thread included.
    void stop();

    struct Impl;  // the network side (server.cpp)

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace orv::display
