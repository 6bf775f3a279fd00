/*
 * Turns one JSON input line into an action on a form, raising error 5 through refuse() for what it
 * will not do. Input::fromJson checks the shape of the line; apply() then checks the form's state,
 * finds the control or tool by name and tests the value before it touches the focus. Texts, ticks
 * and list choices go in through enter(), so that the control losing the focus validates first.
 * Answers to a message box take another path: answerOf() checks them and its caller hands them to
 * the asker.
 */
#include "platform/forms/form_input.h"

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"

namespace orv::forms {

using namespace orv::vb;

namespace {

[[noreturn]] void refuse(const std::string& why) { throw ComError(vberr::InvalidCall, why, "forms"); }

// The value as a whole number; refused when it is not one.
int32_t whole(const Input& in) {
    // An input line without a value arrives here as Empty and is refused instead of being read as
    // 0.
    const Variant& v = in.value;
    if (v.isEmpty() || v.isMissing() || !IsNumeric(v)) refuse(in.op + ": a number is needed for " + in.control);
    double d = CDbl(v);
    // The cast drops any fraction, so 2.5 becomes 2, no longer equals d and is refused, while 3.0
    // passes as 3.
    if (d != static_cast<double>(static_cast<int32_t>(d))) refuse(in.op + ": a whole number is needed for " + in.control);
    return static_cast<int32_t>(d);
}

// The dynamic_cast admits derived kinds, so target<Control> takes every control and leaves the
// narrower test to its caller. The reference is borrowed from the form, which apply() keeps alive.
template <class C>
C& target(Form& form, const Input& in, const char* what) {
    Control* c = form.find(in.control);
    if (!c) refuse("no control named \"" + in.control + "\"");
    auto* k = dynamic_cast<C*>(c);
    if (!k) refuse(c->name() + " is not " + what);
    if (!c->effectiveVisible()) refuse(c->name() + " is hidden");
    if (!c->effectiveEnabled()) refuse(c->name() + " is disabled");
    return *k;
}

// Gives `c` the focus before a value is put in it. When the control left
// keeps the focus (its validation refused) or an event moves it elsewhere, the
// value is refused: set on a control without the focus it would never be
// taken, as a person could not have typed there.
void enter(Form& form, Control& c) {
    form.setFocus(c);
    // The events raised by setFocus may leave no active control at all, hence the null test before
    // a name is read.
    if (const Control* now = form.activeControl(); now != &c)
        refuse("the focus is on " + (now ? now->name() : std::string("no control")) + ", not on " + c.name() +
               ": its value was not changed");
}

// An empty control name means the form's first toolbar. That one has not been through target(), so
// its availability is tested here.
Tool& toolTarget(Form& form, const Input& in) {
    Toolbar* bar = in.control.empty() ? form.toolbar() : &target<Toolbar>(form, in, "a toolbar");
    if (!bar) refuse("the form has no toolbar");
    if (!bar->available()) refuse(bar->name() + " is disabled or hidden");
    Tool* t = nullptr;
    try {
        t = &bar->tool(in.band, in.tool);
    } catch (const ComError& e) {
        // Rethrown through refuse() so that a failed lookup carries error 5 like the other
        // refusals, with the toolbar's own text.
        refuse(e.description());
    }
    if (!t->visible) refuse("the tool " + t->name + " is hidden");
    if (!t->enabled) refuse("the tool " + t->name + " is disabled");
    return *t;
}

}  // namespace

Input Input::fromJson(const Json& j) {
    if (!j.isObject()) refuse("an input line is a JSON object");
    Input in;
    const Json* op = j.get("input");
    if (!op || !op->isString()) refuse("an input line names its \"input\"");
    in.op = op->asString();
    // An absent key gives an empty string, which the later code reads as "not given"; a key of
    // another type is refused.
    auto text = [&](const char* key) {
        const Json* v = j.get(key);
        if (!v) return std::string();
        if (!v->isString()) refuse(std::string("\"") + key + "\" is a string");
        return v->asString();
    };
    in.control = text("control");
    in.band = text("band");
    in.tool = text("tool");
    if (const Json* v = j.get("value")) {
        // The order of the tests decides the Variant's type: 3 becomes a 32-bit whole number and
        // 2.5 a Double. An integer beyond 32 bits fails the range test and goes on to the test for
        // numbers. A null leaves the value Empty, as if the key were absent.
        if (v->isString()) in.value = Variant(v->asString());
        else if (v->isBool()) in.value = Variant(v->asBool());
        else if (v->isInt() && v->asInt() >= INT32_MIN && v->asInt() <= INT32_MAX) in.value = Variant(static_cast<int32_t>(v->asInt()));
        else if (v->isNumber()) in.value = Variant(v->asDouble());
        else if (!v->isNull()) refuse("\"value\" is a string, a number or a Boolean");
    }
    in.column = text("column");
    if (const Json* v = j.get("row")) {
        if (!v->isInt() || v->asInt() < 1 || v->asInt() > INT32_MAX) refuse("\"row\" is a whole number from 1");
        in.row = static_cast<int32_t>(v->asInt());
    }
    // A misspelt key must not pass unnoticed: a wrong "control" key on a tool input would
    // otherwise select the first toolbar. "form" is refused too, which is why FormWindows::route
    // removes it first.
    for (const auto& [k, v] : j.asObject())
        if (k != "input" && k != "control" && k != "band" && k != "tool" && k != "value" && k != "column" && k != "row")
            refuse("unknown key \"" + k + "\"");
    return in;
}

Json Input::toJson() const {
    Json o = Json::object();
    o.set("input", op);
    if (!control.empty()) o.set("control", control);
    if (!band.empty()) o.set("band", band);
    if (!tool.empty()) o.set("tool", tool);
    if (!column.empty()) o.set("column", column);
    // 0 stands for "no row", since fromJson accepts rows only from 1.
    if (row != 0) o.set("row", static_cast<int64_t>(row));
    switch (value.type()) {
    case VarType::Empty: break;
    case VarType::String: o.set("value", value.asString()); break;
    case VarType::Boolean: o.set("value", value.asBool()); break;
    case VarType::Double: o.set("value", value.asDouble()); break;
    default: o.set("value", static_cast<int64_t>(CLng(value)));
    }
    return o;
}

// Only a "msgbox" question has its answer checked against its buttons; for any other kind the
// value goes back as it came, even Empty.
Variant answerOf(const Input& in) {
    const Question* q = answers().open();
    if (!q) refuse("no message box is open");
    if (q->kind != "msgbox") return in.value;
    int32_t a = whole(in);
    if (!AnswerSource::fits(q->buttons, a)) refuse(std::to_string(a) + " is not a button of the message box \"" + q->text + "\"");
    return Variant(a);
}

void apply(Form& form, const Input& in) {
    // A handler run below may unload the form and drop other references to it; this one keeps it
    // alive until apply() returns.
    Ref<Form> keep(&form);
    // Even a valid answer ends in a refusal: its result is dropped here and the next line refuses
    // because the box is still open.
    if (in.op == "answer") answerOf(in);  // refuses: the answer goes to the open message box's asker
    if (answers().open()) refuse("a message box is open: only its answer is taken");
    if (!form.loaded()) refuse("the form " + form.name() + " is not loaded");
    if (!form.enabled()) refuse("the form " + form.name() + " is disabled");

    if (in.op == "text") {
        auto& t = target<TextBox>(form, in, "a text box");
        if (t.locked()) refuse(t.name() + " is locked");
        std::string s = in.value.isString() ? in.value.asString() : CStr(in.value);
        // A maximum of 0 means no limit. With a maximum of 5, "Rossi" passes and a sixth character
        // is refused, before any focus event has run.
        if (t.maxLength() > 0 && Len(s) > t.maxLength())
            refuse("the text for " + t.name() + " is longer than " + std::to_string(t.maxLength()) + " characters");
        enter(form, t);
        t.setText(std::move(s));
    } else if (in.op == "click") {
        auto& c = target<Control>(form, in, "a control");
        if (dynamic_cast<CommandButton*>(&c)) {
            // A click puts no value in the button, so it does without enter(): it is still raised
            // when a focus event moves the focus on, but not when one unloads the form.
            form.setFocus(c);
            if (form.loaded()) c.raise(ctlev::Click);
        } else if (auto* chk = dynamic_cast<CheckBox*>(&c)) {
            enter(form, c);
            // Read after enter(), so a value set by a focus event counts. 1 becomes 0; any other
            // value becomes 1.
            chk->setValue(chk->value() == 1 ? 0 : 1);
        } else {
            refuse(c.name() + " is not a button or a check box");
        }
    } else if (in.op == "tick") {
        auto& c = target<CheckBox>(form, in, "a check box");
        int32_t v = whole(in);
        if (v != 0 && v != 1) refuse("a check box takes 0 or 1, not " + std::to_string(v));
        enter(form, c);
        c.setValue(static_cast<int16_t>(v));
    } else if (in.op == "choose") {
        auto& c = target<ComboBox>(form, in, "a combo box");
        int32_t i = whole(in);
        // Indexes start at 0: a list of three items takes 0 to 2, and -1 cannot be used to clear
        // the choice.
        if (i < 0 || i >= static_cast<int32_t>(c.items().size()))
            refuse(c.name() + " has no item " + std::to_string(i));
        enter(form, c);
        c.setListIndex(i);
    } else if (in.op == "tab") {
        auto& c = target<TabControl>(form, in, "a tab control");
        int32_t p = whole(in);
        if (p < 0 || p >= c.tabs()) refuse(c.name() + " has no page " + std::to_string(p));
        // The range test above has to come first, as page(p) is asked only for a page that exists.
        if (!c.page(p).visible || !c.page(p).enabled) refuse("page " + std::to_string(p) + " of " + c.name() + " is hidden or disabled");
        form.setFocus(c);
        c.setTab(static_cast<int16_t>(p));
    } else if (in.op == "focus") {
        auto& c = target<Control>(form, in, "a control");
        if (!c.focusable()) refuse(c.name() + " cannot take the focus");
        form.setFocus(c);
    } else if (in.op == "tool") {
        Tool& t = toolTarget(form, in);
        if (t.kind != ToolKind::Button) refuse("the tool " + t.name + " is a combo: choose an item");
        // toolTarget() has already shown that this toolbar exists, so the pointer is not null
        // here.
        Toolbar* bar = in.control.empty() ? form.toolbar() : &form.control<Toolbar>(in.control);
        bar->click(in.band, in.tool);
    } else if (in.op == "toolChoose") {
        Tool& t = toolTarget(form, in);
        if (t.kind != ToolKind::Combo) refuse("the tool " + t.name + " is not a combo");
        int32_t i = whole(in);
        if (i < 0 || i >= static_cast<int32_t>(t.list.size())) refuse("the tool " + t.name + " has no item " + std::to_string(i));
        Toolbar* bar = in.control.empty() ? form.toolbar() : &form.control<Toolbar>(in.control);
        bar->choose(in.band, in.tool, i);
    } else if (in.op == "customize") {
        Toolbar* bar = in.control.empty() ? form.toolbar() : &target<Toolbar>(form, in, "a toolbar");
        if (!bar) refuse("the form has no toolbar");
        bar->customize();
    } else if (in.op == "close") {
        // The result is not looked at: when a handler cancels the unload, the input still counts
        // as carried out and the form simply stays loaded.
        form.Unload(unload::FormControlMenu);
    } else {
        refuse("unknown input \"" + in.op + "\"");
    }
}

}  // namespace orv::forms
