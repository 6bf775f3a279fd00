/*
 * Answers input lines for one form by comparing descriptions. line() applies an input, describes
 * the form again and reports what differs from last_, which then becomes the new baseline. When a
 * handler opens a message box during apply(), the responder reads and writes lines of its own
 * until it is answered, so those lines come out before the reply to the input that caused them.
 */
#include "platform/forms/form_session.h"

#include "platform/forms/answer_source.h"
#include "platform/forms/form_input.h"

namespace orv::forms {

namespace {

Json refusal(const ComError& e) {
    Json o = Json::object();
    o.set("ok", false);
    o.set("number", static_cast<int64_t>(e.number()));
    o.set("error", e.description());
    return o;
}

// The keys of `after` whose values differ from `before`'s.
Json differing(const Json& before, const Json& after, std::string_view skip) {
    // Only the keys of `after` are walked, so a key that has disappeared is not reported. From
    // {a:1,b:2} to {a:1,b:3} the result is {b:3}.
    Json set = Json::object();
    for (const auto& [k, v] : after.asObject()) {
        if (k == skip) continue;
        const Json* old = before.get(k);
        if (!old || !(*old == v)) set.set(k, v);
    }
    return set;
}

// The notices made since the last reply go with this one, as "notices".
void addNotices(Json& out) {
    std::vector<Question> taken = answers().takeNotices();
    if (taken.empty()) return;
    Json list = Json::array();
    for (const Question& q : taken) list.push(q.describe());
    out.set("notices", std::move(list));
}

const Json* controlNamed(const Json& description, const std::string& name) {
    for (const Json& c : description.get("controls")->asArray())
        if (c.get("name")->asString() == name) return &c;
    return nullptr;
}

}  // namespace

Json changes(const Json& before, const Json& after) {
    Json list = Json::array();
    Json form = differing(before, after, "controls");
    if (!form.asObject().empty()) {
        Json e = Json::object();
        e.set("form", std::move(form));
        list.push(std::move(e));
    }
    for (const Json& c : after.get("controls")->asArray()) {
        const std::string& name = c.get("name")->asString();
        const Json* old = controlNamed(before, name);
        // A control absent from `before` is sent with its whole description; one that is gone from
        // `after` gets no entry.
        Json set = old ? differing(*old, c, "") : c;
        if (set.asObject().empty()) continue;
        Json e = Json::object();
        e.set("control", name);
        e.set("set", std::move(set));
        list.push(std::move(e));
    }
    return list;
}

// The description is taken from form_, not from the parameter, which has been moved from by then;
// form_ must therefore stay declared before last_.
FormSession::FormSession(Ref<Form> form) : form_(std::move(form)), last_(form_->describe()) {}

std::string FormSession::line(std::string_view text) {
    Ref<Form> keep = form_;
    try {
        Input in = Input::fromJson(Json::parse(text));
        // Handled before apply(), so a disabled or unloaded form can still be described. The
        // notices go into the copy, keeping them out of the baseline.
        if (in.op == "describe") {
            last_ = form_->describe();
            Json out = last_;
            addNotices(out);
            return out.dump();
        }
        apply(*form_, in);
    } catch (const ComError& e) {
        // What ran before the refusal (a control left, its events) may have
        // changed the form: the refusal carries those changes too.
        refused_ = true;
        Json now = form_->describe();
        Json out = refusal(e);
        if (Json c = changes(last_, now); !c.asArray().empty()) out.set("changes", std::move(c));
        addNotices(out);
        // Replaced only after changes() has used the old baseline; otherwise the changes made
        // before the refusal would be lost or sent again.
        last_ = std::move(now);
        return out.dump();
    }
    Json now = form_->describe();
    Json out = Json::object();
    out.set("ok", true);
    out.set("changes", changes(last_, now));
    addNotices(out);
    last_ = std::move(now);
    return out.dump();
}

void FormSession::respondWith(std::function<bool(std::string&)> read, std::function<void(const std::string&)> write) {
    // The responder holds a plain pointer to this session, so the session must outlive its use.
    answers().setResponder([this, read = std::move(read), write = std::move(write)](const Question& q) -> Variant {
        Json announce = Json::object();
        announce.set("messageBox", q.describe());
        addNotices(announce);
        write(announce.dump());
        for (std::string text; read(text);) {
            if (text.empty()) continue;
            try {
                Input in = Input::fromJson(Json::parse(text));
                if (in.op == "answer") return answerOf(in);
                if (in.op == "describe") {
                    // last_ is left alone here, so the reply to the input still under way reports
                    // everything since the previous line.
                    write(form_->describe().dump());
                    continue;
                }
                apply(*form_, in);  // refused: the box is open
            } catch (const ComError& e) {
                refused_ = true;
                write(refusal(e).dump());
            }
        }
        // Thrown outside the loop's try, so the end of input reaches the code that asked the
        // question instead of becoming another refusal line.
        throw ComError(vberr::InvalidCall, "input terminato con il messaggio \"" + q.text + "\" ancora aperto", "forms");
    });
}

}  // namespace orv::forms
