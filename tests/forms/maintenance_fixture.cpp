/*
 * Drives one maintenance form through late-bound calls and JSON input, and records what the form
 * calls back on its caller. SetUp prepares the session libraries, the entry object and the
 * callback; a start method hands them by reference to the entry object and keeps the form it gives
 * back in formVar_. The input helpers and textOf dereference form(), so a start that opened a form
 * must come first. The answer script is shared beyond the test object, so it is cleared both
 * before and after a test.
 */
#include "tests/forms/maintenance_fixture.h"

#include "platform/forms/json.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"

namespace orv::test {

using VT = VarType;

const ClassInfo& ShellCallback::classInfo() {
    static const ClassInfo info = [] {
        Members<ShellCallback> m("ShellCallback", "", Guid{}, Guid{});
        auto record = [](const char* name, size_t n) {
            // Logs the name and at most n arguments joined by a bar: n = 0 gives "Salva()", n = 1
            // with True gives "AbilChiamanteZoom(True)". The name is kept as a bare pointer, so it
            // must outlive the class info, as a string literal does.
            return [name, n](ShellCallback& o, CallArgs& a) {
                std::string s = std::string(name) + "(";
                for (size_t i = 0; i < n && i < a.size(); ++i) {
                    // Arguments may arrive by reference, so the value behind them is what gets
                    // classified. An empty or missing one leaves its place blank but keeps the
                    // bar.
                    const Variant& v = a[i].deref();
                    std::string t = v.isObject() ? "<object>" : v.isArray() ? "<array>" : (v.isEmpty() || v.isMissing()) ? "" : vb::CStr(v);
                    s += (i ? "|" : "") + t;
                }
                o.calls.push_back(s + ")");
                return Variant();
            };
        };
        std::vector<ParamInfo> five{optByRefParam("a1"), optByRefParam("a2"), optByRefParam("a3"), optByRefParam("a4"), optByRefParam("a5")};
        for (const char* n : {"Primo", "Ultimo", "Precedente", "Successivo"})
            m.method(n, five, VT::Empty, [n, record](ShellCallback& o, CallArgs& a) {
                record(n, 0)(o, a);
                // The write goes through to the caller's own keys variable. With nextKeys Empty
                // the keys stay as handed in, while Cancella below assigns afterDelete even when
                // that is Empty.
                if (!o.nextKeys.isEmpty()) a[0].assign(o.nextKeys);
                return Variant();
            });
        m.method("Cancella", five, VT::Empty, [record](ShellCallback& o, CallArgs& a) {
            record("Cancella", 0)(o, a);
            a[0].assign(o.afterDelete);
            return Variant();
        });
        m.method("Salva", {optByRefParam("a1"), optByRefParam("a2"), optByRefParam("a3"), optByRefParam("a4"), optByRefParam("a5"), optByRefParam("a6")},
                 VT::Empty, record("Salva", 0));
        for (const char* n : {"AbilChiamanteZoom", "StatoChiamanteZoom"})
            m.method(n, {optParam("a1"), optByRefParam("a2")}, VT::Empty, record(n, 1));
        for (const char* n : {"SuccessivoSuZoom", "PrecedenteSuZoom", "NuovoSuZoom", "CancellaSuZoom"})
            m.method(n, {optParam("a1"), optByRefParam("a2")}, VT::Empty, record(n, 1));
        for (const char* n : {"RitornaCampoChiamante", "RitornaAGrigliaChiamante"})
            m.method(n, {optParam("a1"), optByRefParam("a2"), optParam("a3"), optParam("a4")}, VT::Empty,
                     [n](ShellCallback& o, CallArgs& a) {
                         o.calls.push_back(std::string(n) + "(" + vb::CStr(a[2]) + ")");
                         return Variant();
                     });
        m.method("RitornaAToolbarChiamante", {optParam("a1"), optByRefParam("a2"), optParam("a3")}, VT::Empty, record("RitornaAToolbarChiamante", 0));
        m.method("ChiusuraUser", {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VT::Empty, record("ChiusuraUser", 0));
        return m.build();
    }();
    return info;
}

// A search from position 0 backwards can match only at the start of an entry, so a prefix shared
// by several names finds any of them.
bool ShellCallback::has(const std::string& prefix) const {
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

void MaintenanceTest::SetUp() {
    CorrelationTest::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so it has to be
    // checked before the session is used.
    if (HasFatalFailure()) return;
    grant(kSubVoce, "LMIC");
    libraries_ = Variant(CreateObject("ORVClientApp.clsLibraries"));
    std::vector<Variant> init{Variant::byRef(tx_), Variant::byRef(info_)};
    call(libraries_, "Inizializza", init);
    entry_ = Variant(CreateObject(kEntry));
    callback_ = make<ShellCallback>();
    callbackVar_ = Variant(Ref<IUnknown>(query<IUnknown>(callback_.get())));
    forms::answers().clear();
    forms::windowCalls().clear();
}

void MaintenanceTest::TearDown() {
    // The form is unloaded while its libraries are still held, and only if the test has not closed
    // it already. A ComError is swallowed so that the rest of the clean-up still runs.
    if (Ref<forms::Form> f = form(); f && f->loaded()) {
        try {
            callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        } catch (const ComError&) {
        }
    }
    formVar_ = entry_ = libraries_ = Variant();
    forms::answers().clear();
    // The per-user settings the forms wrote (window places, chosen queries, how the
    // query builder starts, the printers) go with the test that wrote them.
    for (const char* key : {"ORV Software\\ORV", "ORV Software\\ORVClientApp"}) {
        // Each key has its own try, so a missing first key does not keep the second from being
        // deleted.
        try {
            settings::DeleteSetting(key);
        } catch (const ComError&) {  // nothing was written under it
        }
    }
    CorrelationTest::TearDown();
}

void MaintenanceTest::addCode(const std::string& code, const std::string& d, double prc) {
    raw().execute("INSERT INTO CA_IVA (cod_iva, des_iva, prc_iva, prg_net) VALUES (?, ?, ?, 1)",
                  std::vector<Variant>{Variant(code), Variant(d), Variant(prc)});
}

void MaintenanceTest::startNew() {
    Variant bag = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant(kSubVoce), Variant(""), Variant::byRef(libraries_),
                           Variant(""), Variant(""), Variant::nothing(), Variant::nothing(), Variant::byRef(bag)};
    call(entry_, "AvviaNuovo", a);
    formVar_ = call(entry_, "UserForm");
}

// Avvia takes the keys and the bookmark ahead of the sub-item, unlike AvviaNuovo, which is given
// neither.
void MaintenanceTest::startOn(const std::string& code, Variant bookmark) {
    Variant keys = CorrelationTest::keys(code), bag = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callbackVar_), Variant::byRef(keys), bookmark, Variant(kSubVoce), Variant(""),
                           Variant::byRef(libraries_), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(), Variant::byRef(bag)};
    call(entry_, "Avvia", a);
    formVar_ = call(entry_, "UserForm");
}

Ref<forms::Form> MaintenanceTest::form() const {
    if (!formVar_.isObject() || formVar_.isNothing()) return {};
    return query<forms::Form>(formVar_.asUnknown());
}

namespace {
void send(forms::Form& f, const std::string& json) { forms::apply(f, forms::Input::fromJson(forms::Json::parse(json))); }
std::string quoted(const std::string& s) {
    forms::Json j = forms::Json::object();
    j.set("v", s);
    std::string d = j.dump();
    // Cuts the JSON string out of the dumped object: {"v":"20"} has 10 characters, of which the
    // first 5 and the closing brace go, leaving "20" with its quotes and escapes. This relies on a
    // dump without spaces.
    return d.substr(5, d.size() - 6);
}
}  // namespace

// Only the value is escaped; the control name enters the JSON as it is, so it must hold no quote
// or backslash.
void MaintenanceTest::type(const std::string& control, const std::string& text) {
    send(*form(), R"({"input":"text","control":")" + control + R"(","value":)" + quoted(text) + "}");
}

void MaintenanceTest::tool(const std::string& name) {
    send(*form(), R"({"input":"tool","band":"tlbStandard","tool":")" + name + R"("})");
}

void MaintenanceTest::focus(const std::string& control) { send(*form(), R"({"input":"focus","control":")" + control + R"("})"); }

std::string MaintenanceTest::textOf(const std::string& control) const {
    return form()->control<forms::TextBox>(control).text();
}

std::vector<std::string> MaintenanceTest::asked() {
    std::vector<std::string> out;
    for (const auto& q : forms::answers().asked()) out.push_back(q.text);
    return out;
}

std::string MaintenanceTest::des(const std::string& code) {
    return vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = ?", {Variant(code)}));
}

}  // namespace orv::test
