// The forms' side of the display server. Pages' messages reach it through an
// inbox, one event at a time, on the one thread that runs the forms; it opens
// menu sub-items' forms, hands input lines to their form sessions and sends
// the answers back. A program that a page's form starts is a window of that
// page above it: the page is told of its opening, its closing and of the
// changes of the windows below it, and its input goes to the window that the
// line's "form" names, else to the top one (platform/forms/form_windows.h).
// Each page's questions are its own (the page is their asker): while a form's
// message box is open, the desk waits in the answer source's responder for
// that page's answer and meanwhile serves the other pages as ever (their menu,
// their forms, their own questions above it); an answer to a box that waits
// below another page's is kept until the code above it has run. A page that
// goes away while its box is open has the box dismissed (Cancel, else No,
// Abort or OK; an empty answer for a dialog) so that the form's code runs to
// its end before the form is closed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/display/server.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_session.h"
#include "platform/forms/form_windows.h"

namespace orv::display {

// A page's connection as the desk sees it; send() may be called from any thread.
struct Outlet {
    virtual ~Outlet() = default;
    virtual void send(std::string text) = 0;
};

struct Event {
    enum class Kind { Message, Closed, Trace, Stop };
    Kind kind = Kind::Trace;
    uint64_t page = 0;                // Message, Closed: which connection
    std::shared_ptr<Outlet> outlet;   // Message: where the answers go
    std::string text;                 // Message: the message; Trace: the line
};

// Events from the network thread to the forms' thread.
class Inbox {
public:
    void push(Event e);
    // A page's connection closed: its messages still waiting go (with the
    // page's connection they hold) and its Closed event takes their place.
    void closed(uint64_t page);
    Event pop();  // waits for the next event

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Event> events_;
};

// The answer that dismisses `q`: what a person closing the box without
// choosing would give.
Variant dismissal(const forms::Question& q);

class Desk {
public:
    Desk(const Host& host, Inbox& inbox) : host_(host), inbox_(inbox) {}
    // Handles events until a Stop event; then closes every form still open.
    void run();

private:
    struct Page {
        std::shared_ptr<Outlet> outlet;
        std::string code;
        std::vector<Variant> keep;  // released after the form
        Ref<forms::Form> form;
        std::unique_ptr<forms::FormWindows> windows;  // the form and the programs it started
        bool gone = false;  // the connection closed while the page was busy
    };

    void handle(const Event& e);
    void message(Page& p, const std::string& text);
    void open(Page& p, const forms::Json& code);
    void input(Page& p, const std::string& text);
    void follow(Page& p, const std::string& window);
    void close(uint64_t page, const std::string& why);
    Variant answer(const forms::Question& q);
    void refuse(Outlet& to, const std::string& why, const std::string& context = {});
    void trace(const std::string& line);
    std::string formName(const Page& p) const;

    bool waiting(uint64_t page) const;
    void waitingMessage(const Event& e);

    const Host& host_;
    Inbox& inbox_;
    std::map<uint64_t, Page> pages_;
    uint64_t current_ = 0;       // the page whose message is being handled
    std::vector<uint64_t> asking_;        // the pages whose boxes are open, innermost last
    std::map<uint64_t, Variant> answered_;  // answers to boxes that wait below another page's
    std::deque<Event> later_;    // closes that arrived while a message box was open
    bool stopping_ = false;
};

}  // namespace orv::display
