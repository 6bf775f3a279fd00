/*
 * Keeps a stack of windows over one root form and routes each input line to one of them. The calls
 * go in a fixed order: begin() notes the forms on screen, route() picks the session that runs the
 * line, exclude() may add another start's forms to those noted, and follow() compares the screen
 * with the notes. follow() drops closed windows, then reports changes, then adds new windows, so a
 * new one never gets a closed one as its caller.
 */
#include "platform/forms/form_windows.h"

#include <algorithm>

#include "platform/com/vb.h"

namespace orv::forms {

namespace {

constexpr std::string_view kDescribe = R"({"input":"describe"})";

[[noreturn]] void refuse(const std::string& why) { throw ComError(vberr::InvalidCall, why, "forms"); }

}  // namespace

FormWindows::FormWindows(Ref<Form> root) {
    Window w{root->name(), root, std::make_unique<FormSession>(root), Json()};
    windows_.push_back(std::move(w));
}

// With "Order" and "Order:2" open, the next one becomes "Order:3". The id of a closed window is
// free to be used again.
std::string FormWindows::idFor(const std::string& name) const {
    auto taken = [&](const std::string& id) {
        return std::any_of(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
    };
    if (!taken(name)) return name;
    for (int n = 2;; ++n)
        if (std::string id = name + ":" + std::to_string(n); !taken(id)) return id;
}

std::vector<std::string> FormWindows::ids() const {
    std::vector<std::string> out;
    for (const Window& w : windows_) out.push_back(w.id);
    return out;
}

FormWindows::Routed FormWindows::route(std::string_view text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const ComError&) {
        return {windows_.back().session.get(), windows_.back().id, std::string(text)};  // the session refuses it in its words
    }
    const Json* named = j.isObject() ? j.get("form") : nullptr;
    if (!named) return {windows_.back().session.get(), windows_.back().id, std::string(text)};
    if (!named->isString()) refuse("\"form\" names an open window");
    for (Window& w : windows_)
        if (w.id == named->asString()) {
            // The line is rebuilt without "form" because Input::fromJson refuses keys it does not
            // know.
            Json rest = Json::object();
            for (const auto& [k, v] : j.asObject())
                if (k != "form") rest.set(k, v);
            return {w.session.get(), w.id, rest.dump()};
        }
    refuse("no window \"" + named->asString() + "\" is open");
}

void FormWindows::begin() {
    // The pointers are kept only to be compared, never followed, so they hold no form alive.
    before_.clear();
    for (const Ref<Form>& f : shownForms()) before_.push_back(f.get());
}

void FormWindows::exclude(const FormWindows& other) {
    // Has to run after begin(), which clears this list, and before follow(), which reads it.
    for (const Window& w : other.windows_) before_.push_back(w.form.get());
}

std::vector<Json> FormWindows::follow(const std::string& id) {
    std::vector<Json> out;
    // The windows closed: their forms left the screen.
    const std::vector<Ref<Form>> screen = shownForms();
    auto onScreen = [&](const Form* f) {
        return std::any_of(screen.begin(), screen.end(), [&](const Ref<Form>& s) { return s.get() == f; });
    };
    std::vector<std::string> closed;
    // With three windows this visits 2, then 1, and stops before the root at 0. Going downwards
    // keeps the remaining indexes right after an erase, and windows_ is never empty for back().
    for (size_t i = windows_.size(); i-- > 1;)
        if (!windows_[i].form->loaded() || !onScreen(windows_[i].form.get())) {
            closed.push_back(windows_[i].id);
            windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (const std::string& c : closed) {
        Json line = Json::object();
        line.set("windowClosed", c);
        out.push_back(std::move(line));
    }
    // The changes of the windows the line did not go to.
    for (Window& w : windows_) {
        // The window that ran the line has already reported its changes in its own reply, so only
        // its baseline is renewed. An unloaded root is passed over.
        if (w.id == id || !w.form->loaded()) {
            if (w.form->loaded()) w.last = Json::parse(w.session->line(kDescribe));
            continue;
        }
        Json now = Json::parse(w.session->line(kDescribe));
        // A null baseline means that this window was never described, so there is nothing to
        // compare yet.
        if (!w.last.isNull()) {
            Json ch = changes(w.last, now);
            if (ch.isArray() && !ch.asArray().empty()) {
                Json body = Json::object();
                body.set("window", w.id);
                body.set("changes", std::move(ch));
                Json line = Json::object();
                line.set("windowChanges", std::move(body));
                out.push_back(std::move(line));
            }
        }
        w.last = std::move(now);
    }
    // The windows opened: forms shown since the line began, bottom to top.
    for (const Ref<Form>& f : screen) {
        if (std::find(before_.begin(), before_.end(), f.get()) != before_.end()) continue;
        if (!f->loaded() || std::any_of(windows_.begin(), windows_.end(), [&](const Window& w) { return w.form.get() == f.get(); }))
            continue;
        // This reference points into windows_ and may dangle after the push_back below, so
        // everything needed from it is read first. When one line opens two forms, the second has
        // the first as its caller.
        const Window& caller = windows_.back();
        Window w{idFor(f->name()), f, std::make_unique<FormSession>(f), Json()};
        w.last = Json::parse(w.session->line(kDescribe));
        Json head = Json::object();
        head.set("window", w.id);
        head.set("form", f->name());
        head.set("caption", f->caption());
        head.set("caller", caller.id);
        head.set("modal", f->modal() || !caller.form->enabled());
        Json line = Json::object();
        line.set("windowOpened", std::move(head));
        line.set("description", w.last);
        out.push_back(std::move(line));
        windows_.push_back(std::move(w));
    }
    return out;
}

}  // namespace orv::forms
