#include "platform/display/desk.h"

#include <algorithm>
#include <iostream>

#include "platform/com/vb.h"
#include "platform/forms/form_input.h"

namespace orv::display {

using forms::Json;

void Inbox::push(Event e) {
    {
        std::lock_guard lock(m_);
        events_.push_back(std::move(e));
    }
    cv_.notify_one();
}

void Inbox::closed(uint64_t page) {
    std::deque<Event> gone;  // let go outside the lock
    {
        std::lock_guard lock(m_);
        for (auto it = events_.begin(); it != events_.end();) {
            if (it->kind == Event::Kind::Message && it->page == page) {
                gone.push_back(std::move(*it));
                it = events_.erase(it);
            } else {
                ++it;
            }
        }
        events_.push_back({Event::Kind::Closed, page, nullptr, {}});
    }
    cv_.notify_one();
}

Event Inbox::pop() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !events_.empty(); });
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
}

Variant dismissal(const forms::Question& q) {
    if (q.kind != "msgbox") return Variant();
    for (int32_t a : {forms::mb::Cancel, forms::mb::No, forms::mb::Abort, forms::mb::OK})
        if (forms::AnswerSource::fits(q.buttons, a)) return Variant(a);
    return Variant(forms::mb::OK);
}

namespace {

std::string refusalText(const std::string& why) {
    Json o = Json::object();
    o.set("ok", false);
    o.set("error", why);
    return o.dump();
}

std::string answerText(const Variant& a) {
    return a.isEmpty() ? std::string("an empty answer") : "the answer " + vb::CStr(a);
}

// Sets a value for a scope and puts the one before back.
struct Setting {
    uint64_t& slot;
    uint64_t before;
    Setting(uint64_t& s, uint64_t v) : slot(s), before(s) { s = v; }
    ~Setting() { slot = before; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
};

}  // namespace

void Desk::run() {
    forms::answers().setResponder([this](const forms::Question& q) { return answer(q); });
    struct Quiet {
        ~Quiet() { forms::answers().setResponder({}); }
    } quiet;
    while (!stopping_) {
        handle(inbox_.pop());
        while (!later_.empty()) {
            Event e = std::move(later_.front());
            later_.pop_front();
            handle(e);
        }
    }
    while (!pages_.empty()) close(pages_.begin()->first, "the server stopped");
}

void Desk::handle(const Event& e) {
    switch (e.kind) {
    case Event::Kind::Message: {
        Page& p = pages_[e.page];
        if (!p.outlet) p.outlet = e.outlet;
        {
            const Setting current(current_, e.page);
            const forms::AnswerSource::Asker asker(e.page);
            try {
                message(p, e.text);
            } catch (const ComError& x) {
                refuse(*p.outlet, x.description(), formName(p));
            } catch (const std::exception& x) {
                refuse(*p.outlet, x.what(), formName(p));
            }
        }
        // The form may have closed itself; its page is told and the form let go.
        auto it = pages_.find(e.page);
        if (it != pages_.end() && it->second.form && !it->second.form->loaded()) {
            Json c = Json::object();
            c.set("closed", Json(it->second.code));
            it->second.outlet->send(c.dump());
            trace("closed " + formName(it->second));
            it->second.windows.reset();
            it->second.form = {};
        }
        if (it != pages_.end() && it->second.gone) close(e.page, "its page went away");
        break;
    }
    case Event::Kind::Closed:
        if (pages_.count(e.page) && pages_[e.page].form)
            close(e.page, "its page went away");
        else
            pages_.erase(e.page);
        break;
    case Event::Kind::Trace: trace(e.text); break;
    case Event::Kind::Stop: stopping_ = true; break;
    }
}

void Desk::message(Page& p, const std::string& text) {
    Json m = Json::parse(text);
    if (!m.isObject()) throw ComError(vberr::InvalidCall, "a message is a JSON object", "display");
    if (m.get("input")) return input(p, text);
    if (const Json* code = m.get("open")) return open(p, *code);
    if (m.get("menu")) {
        Json items = Json::array();
        for (const MenuItem& i : host_.menu()) {
            Json o = Json::object();
            o.set("code", i.code);
            o.set("caption", i.caption);
            items.push(std::move(o));
        }
        Json out = Json::object();
        out.set("menu", std::move(items));
        p.outlet->send(out.dump());
        return;
    }
    throw ComError(vberr::InvalidCall, "a message asks for the \"menu\", \"open\"s a sub-item or gives an \"input\"",
                   "display");
}

void Desk::open(Page& p, const Json& code) {
    if (!code.isString()) throw ComError(vberr::InvalidCall, "\"open\" names a sub-item code", "display");
    if (p.form) throw ComError(vberr::InvalidCall, "la finestra " + formName(p) + " e' aperta: chiuderla prima", "display");
    const MenuItem* item = nullptr;
    const std::vector<MenuItem> menu = host_.menu();
    for (const MenuItem& i : menu)
        if (i.code == code.asString()) item = &i;
    if (!item)
        throw ComError(vberr::InvalidCall, "non c'e' una voce \"" + code.asString() + "\" che l'utente possa aprire",
                       "display");
    Opened opened = host_.open(*item);
    if (!opened.form) throw ComError(vberr::TypeMismatch, item->progId + " non apre una finestra", "display");
    Ref<forms::Form> form = opened.form;
    p.code = item->code;
    p.keep = std::move(opened.keep);
    p.form = form;
    p.windows = std::make_unique<forms::FormWindows>(form);
    try {
        p.windows->begin();
        form->Show();
    } catch (...) {
        p.windows.reset();
        p.form = {};
        p.keep.clear();
        throw;
    }
    Json out = Json::object();
    out.set("open", item->code);
    out.set("caption", item->caption);
    out.set("window", form->name());
    out.set("description", Json::parse(p.windows->root().line(R"({"input":"describe"})")));
    p.outlet->send(out.dump());
    trace("opened " + formName(p));
    follow(p, form->name());
}

// The windows of the page's form that opened, closed or changed meanwhile.
void Desk::follow(Page& p, const std::string& window) {
    if (!p.windows || !p.form || !p.form->loaded()) return;
    for (const Json& line : p.windows->follow(window)) {
        if (const Json* o = line.get("windowOpened")) trace("opened " + o->get("window")->asString() + " above " + formName(p));
        if (const Json* c = line.get("windowClosed")) trace("closed " + c->asString() + " above " + formName(p));
        p.outlet->send(line.dump());
    }
}

void Desk::input(Page& p, const std::string& text) {
    if (!p.windows) throw ComError(vberr::InvalidCall, "nessuna finestra aperta: aprirne una dal menu", "display");
    p.windows->begin();
    forms::FormWindows::Routed to = p.windows->route(text);
    std::string reply = host_.line ? host_.line(*to.session, to.text) : to.session->line(to.text);
    Json r = Json::parse(reply);
    if (const Json* ok = r.get("ok"); ok && ok->isBool() && !ok->asBool())
        trace("refused input for " + formName(p) + (to.id == p.form->name() ? "" : " in " + to.id) + ": " + r.get("error")->asString());
    p.outlet->send(std::move(reply));
    follow(p, to.id);
}

void Desk::close(uint64_t page, const std::string& why) {
    auto it = pages_.find(page);
    if (it == pages_.end()) return;
    Page p = std::move(it->second);
    pages_.erase(it);
    if (!p.form) return;
    // No page answers the questions of a form that closes without its page.
    const Setting current(current_, 0);
    const forms::AnswerSource::Asker asker(page);
    const std::string name = formName(p);
    try {
        // With the page gone, every question the closing form asks is dismissed (answer()).
        if (p.form->loaded()) p.form->Unload(forms::unload::FormControlMenu);
    } catch (const ComError& e) {
        trace("closing " + name + ": " + e.description());
    } catch (const std::exception& e) {
        trace("closing " + name + ": " + e.what());
    }
    trace("closed " + name + ", " + why + (p.form->loaded() ? " (the form refused to unload and was let go)" : ""));
}

Variant Desk::answer(const forms::Question& q) {
    auto it = pages_.find(current_);
    if (it == pages_.end() || it->second.gone || stopping_) {
        Variant a = dismissal(q);
        trace("the " + q.kind + " \"" + q.text + "\" was dismissed with " + answerText(a) + ": no page is there to answer");
        return a;
    }
    const uint64_t mine = current_;
    asking_.push_back(mine);
    struct Asked {
        std::vector<uint64_t>& asking;
        ~Asked() { asking.pop_back(); }
    } asked{asking_};
    Json announce = Json::object();
    announce.set("messageBox", q.describe());
    it->second.outlet->send(announce.dump());
    for (;;) {
        // The page answered while another page's code ran above this box.
        if (auto kept = answered_.find(mine); kept != answered_.end()) {
            Variant a = std::move(kept->second);
            answered_.erase(kept);
            return a;
        }
        if (stopping_) return dismissal(q);
        Event e = inbox_.pop();
        Page& p = pages_[mine];
        if (e.kind == Event::Kind::Message && e.page == mine) {
            try {
                Json m = Json::parse(e.text);
                if (!m.isObject() || !m.get("input"))
                    throw ComError(vberr::InvalidCall, "a message box is open: only its answer is taken", "display");
                forms::Input in = forms::Input::fromJson(m);
                if (in.op == "answer") return forms::answerOf(in);
                if (in.op == "describe") {
                    p.outlet->send(p.form->describe().dump());
                    continue;
                }
                forms::apply(*p.form, in);  // refuses: the box is open
            } catch (const ComError& x) {
                refuse(*p.outlet, x.description(), formName(p));
            }
        } else if (e.kind == Event::Kind::Message && waiting(e.page)) {
            waitingMessage(e);
        } else if (e.kind == Event::Kind::Message) {
            handle(e);  // another page keeps its menu and its forms
            // What that page opened is its own, never a window of a page whose box waits.
            for (uint64_t w : asking_)
                if (auto a = pages_.find(w); a != pages_.end() && a->second.windows)
                    for (const auto& [id, o] : pages_)
                        if (id != w && o.windows) a->second.windows->exclude(*o.windows);
        } else if (e.kind == Event::Kind::Closed && e.page == mine) {
            p.gone = true;
            Variant a = dismissal(q);
            trace("the page of " + formName(p) + " went away while the " + q.kind + " \"" + q.text +
                  "\" was open: dismissed with " + answerText(a));
            return a;
        } else if (e.kind == Event::Kind::Closed && waiting(e.page)) {
            const forms::AnswerSource::Asker asker(e.page);
            Page& other = pages_[e.page];
            other.gone = true;
            const forms::Question* open = forms::answers().open();
            Variant a = open ? dismissal(*open) : Variant();
            trace("the page of " + formName(other) + " went away while its " + (open ? open->kind : std::string("question")) +
                  " was open: dismissed with " + answerText(a));
            answered_[e.page] = std::move(a);
        } else if (e.kind == Event::Kind::Closed) {
            later_.push_back(std::move(e));
        } else if (e.kind == Event::Kind::Trace) {
            trace(e.text);
        } else {
            stopping_ = true;
            return dismissal(q);
        }
    }
}

bool Desk::waiting(uint64_t page) const { return std::find(asking_.begin(), asking_.end(), page) != asking_.end(); }

// A message of a page whose box waits below another page's: its answer is kept
// for when the code above has run; it may ask for its description; anything else waits.
void Desk::waitingMessage(const Event& e) {
    Page& p = pages_[e.page];
    const forms::AnswerSource::Asker asker(e.page);
    try {
        Json m = Json::parse(e.text);
        if (!m.isObject() || !m.get("input"))
            throw ComError(vberr::InvalidCall, "a message box is open: only its answer is taken", "display");
        forms::Input in = forms::Input::fromJson(m);
        if (!p.form) throw ComError(vberr::InvalidCall, "nessuna finestra aperta: aprirne una dal menu", "display");
        if (in.op == "answer") {
            if (answered_.count(e.page)) throw ComError(vberr::InvalidCall, "the message box is already answered", "display");
            answered_[e.page] = forms::answerOf(in);
        } else if (in.op == "describe") {
            p.outlet->send(p.form->describe().dump());
        } else {
            forms::apply(*p.form, in);  // refuses: the box is open
        }
    } catch (const ComError& x) {
        refuse(*p.outlet, x.description(), formName(p));
    }
}

void Desk::refuse(Outlet& to, const std::string& why, const std::string& context) {
    trace("refused" + (context.empty() ? std::string() : " for " + context) + ": " + why);
    to.send(refusalText(why));
}

void Desk::trace(const std::string& line) {
    try {
        if (host_.trace) host_.trace(line);
        else std::cerr << "serve: " << line << "\n";
    } catch (const std::exception& e) {
        std::cerr << "serve: the trace line was not written (" << e.what() << "): " << line << "\n";
    }
}

std::string Desk::formName(const Page& p) const {
    if (!p.form) return {};
    return p.code + " (" + p.form->name() + ")";
}

}  // namespace orv::display
