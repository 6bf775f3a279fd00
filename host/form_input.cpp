#include "host/form_input.h"

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form_input.h"

namespace orv::host {

namespace {

[[noreturn]] void refuse(const std::string& why) { throw ComError(vberr::InvalidCall, why, "forms"); }

constexpr std::string_view kDescribe = R"({"input":"describe"})";

// What every input of the host's own asks first: no message box open, the form loaded and enabled.
void takesInput(const forms::Form& form) {
    if (forms::answers().open()) refuse("a message box is open: only its answer is taken");
    if (!form.loaded()) refuse("the form " + form.name() + " is not loaded");
    if (!form.enabled()) refuse("the form " + form.name() + " is disabled");
}

}  // namespace

std::string FormInput::line(std::string_view text) {
    forms::Input in;
    try {
        in = forms::Input::fromJson(forms::Json::parse(text));
    } catch (const ComError&) {
        return session_.line(text);  // the session refuses it with its own words
    }
    if (in.op != "lookup" && in.op != "cell") return session_.line(text);
    // The description before and after: the session's own record of what the
    // front end knows is brought up to date by each "describe".
    forms::Json before = forms::Json::parse(session_.line(kDescribe));
    try {
        if (in.op == "cell") {
            cell(in);
        } else {
            if (!in.band.empty() || !in.tool.empty() || !in.value.isEmpty() || !in.column.empty() || in.row != 0)
                refuse("a lookup takes only its \"control\"");
            lookup(in.control);
        }
    } catch (const ComError& e) {
        refused_ = true;
        session_.line(kDescribe);
        forms::Json r = forms::Json::object();
        r.set("ok", false);
        r.set("number", static_cast<int64_t>(e.number()));
        r.set("error", e.description());
        return r.dump();
    }
    forms::Json out = forms::Json::object();
    out.set("ok", true);
    out.set("changes", forms::changes(before, forms::Json::parse(session_.line(kDescribe))));
    return out.dump();
}

// A grid cell edited as the user edits it: the grid takes the focus, the row
// becomes its current row and the column its value, and the grid raises its
// column event. Refused before anything changes when the grid, its row or its
// column is missing, or the grid cannot be used.
void FormInput::cell(const forms::Input& in) {
    forms::Form& form = session_.form();
    Ref<forms::Form> keep(&form);
    takesInput(form);
    if (!in.band.empty() || !in.tool.empty()) refuse("a cell takes its \"control\", \"row\", \"column\" and \"value\"");
    forms::Control* c = form.find(in.control);
    if (!c) refuse("no control named \"" + in.control + "\"");
    if (c->getIdOfName("ModificaCella") == kDispIdUnknown) refuse(c->name() + " is not a grid with cells");
    if (!c->effectiveVisible()) refuse(c->name() + " is hidden");
    if (!c->effectiveEnabled()) refuse(c->name() + " is disabled");
    if (in.row < 1 || in.column.empty()) refuse("a cell names its \"row\" (from 1) and its \"column\"");
    Variant grid(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(c))));
    // The grid says, for the rows its description shows, whether it takes the edit.
    std::vector<Variant> where{Variant(in.row), Variant(in.column)};
    if (const std::string why = vb::CStr(call(grid, "RifiutoCella", where)); !why.empty()) refuse(c->name() + " " + why);
    if (c->focusable()) form.setFocus(*c);
    if (form.loaded()) {
        std::vector<Variant> args{Variant(in.row), Variant(in.column), in.value};
        call(grid, "ModificaCella", args);
    }
}

void FormInput::lookup(const std::string& control) {
    forms::Form& form = session_.form();
    Ref<forms::Form> keep(&form);
    takesInput(form);
    forms::Control* c = form.find(control);
    if (!c) refuse("no control named \"" + control + "\"");
    auto* box = dynamic_cast<forms::TextBox*>(c);
    if (!box) refuse(c->name() + " is not a text box");
    if (!c->effectiveVisible()) refuse(c->name() + " is hidden");
    if (!c->effectiveEnabled()) refuse(c->name() + " is disabled");
    if (box->locked()) refuse(c->name() + " is locked");
    // The field's wrapper, by late binding: only a form with fields has one.
    Variant wrapper;
    try {
        std::vector<Variant> name{Variant(control)};
        wrapper = getProperty(Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&form)))), "FieldWrapper", name);
    } catch (const ComError&) {
        refuse(c->name() + " has no lookup");
    }
    const Variant on = wrapper.holdsObject() ? getProperty(wrapper, "LookUpAbilitata") : Variant();
    if (on.isEmpty() || !vb::CBool(on)) refuse(c->name() + " has no lookup");
    form.setFocus(*c);
    if (form.loaded()) call(wrapper, "LookUp");
}

}  // namespace orv::host
