// A macro project for the tests, built on its own as a MODULE library and
// loaded by the macro activator like a user's project. It appends every event
// it receives to the file ORV_TEST_MACRO_LOG, one line each:
//   DISPID NAME arg|arg|…   (by-reference arguments as their targets hold them)
// and acts on the rules of ORV_TEST_MACRO, "EVENT ACTION" separated by ";":
//   set N VALUE   assigns argument N (0-based) through its slot: true, false,
//                 an integer, or any other text as a string
//   raise TEXT    throws, as a macro with a fault does
//   call MEMBER ARG   calls the binding object's MEMBER with the text ARG
//   let MEMBER VALUE  sets the binding object's Boolean property MEMBER
// ORV_TEST_MACRO_VERSION, when set, is the interface version it declares;
// orv_test_macro_host gives a test in the same process the binding object.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/com/vb.h"
#include "suite/macro/macro_project.h"

namespace {

using namespace orv;

IDispatch* attached = nullptr;  // the binding object of the project attached last

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string show(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isObject()) return d.isNothing() ? "Nothing" : "<object>";
    if (d.isArray()) return "<array>";
    if (d.isEmpty() || d.isMissing()) return "";
    if (d.isNull()) return "Null";
    return vb::CStr(d);
}

Variant value(const std::string& t) {
    if (t == "true") return Variant(true);
    if (t == "false") return Variant(false);
    if (!t.empty() && t.find_first_not_of("-0123456789") == std::string::npos) return Variant(static_cast<int16_t>(std::stoi(t)));
    return Variant(t);
}

struct Rule {
    std::string event, action, first, rest;
};

class RecordingMacro final : public macro::MacroProject {
public:
    RecordingMacro() {
        std::stringstream all(env("ORV_TEST_MACRO"));
        for (std::string item; std::getline(all, item, ';');) {
            std::istringstream in(item);
            Rule r;
            if (!(in >> r.event >> r.action)) continue;
            in >> r.first;
            std::getline(in >> std::ws, r.rest);
            rules_.push_back(r);
        }
    }
    std::vector<std::string> Macros() const override { return {"Registra", "Veta"}; }
    void Attach(IDispatch& host) override {
        host_ = attached = &host;
        log("0 Attach");
    }
    void Detach() override {
        if (attached == host_) attached = nullptr;
        log("0 Detach");
    }
    ~RecordingMacro() override {
        if (attached == host_) attached = nullptr;
    }
    void Event(const macro::MacroEvent& e) override {
        std::string line = std::to_string(e.dispId) + " " + std::string(e.name);
        for (size_t i = 0; i < e.args.size(); ++i) line += (i ? "|" : " ") + show(e.args[i]);
        log(line);
        for (const Rule& r : rules_) {
            if (r.event != e.name) continue;
            if (r.action == "set") e.args[std::stoul(r.first)].assign(value(r.rest));
            else if (r.action == "raise") throw std::runtime_error(r.first + (r.rest.empty() ? "" : " " + r.rest));
            else if (r.action == "call") {
                Variant arg(r.rest);
                std::vector<Variant> args{Variant::byRef(arg)};
                callByName(host_, r.first, InvokeKind::Method, args);
            } else if (r.action == "let") {
                std::vector<Variant> args{value(r.rest)};
                callByName(host_, r.first, InvokeKind::PropertyLet, args);
            }
        }
    }

private:
    static void log(const std::string& line) {
        const std::string path = env("ORV_TEST_MACRO_LOG");
        if (path.empty()) return;
        std::ofstream(path, std::ios::app) << line << "\n";
    }
    std::vector<Rule> rules_;
    IDispatch* host_ = nullptr;
};

std::unique_ptr<macro::MacroProject> create() { return std::make_unique<RecordingMacro>(); }

}  // namespace

// For the tests in the loading process: the binding object the project is attached to, nullptr when none.
extern "C" orv::IDispatch* orv_test_macro_host() { return attached; }

extern "C" const orv::macro::MacroEntry* orv_macro_entry() {
    static orv::macro::MacroEntry entry{orv::macro::kMacroApiVersion, &create};
    const std::string v = env("ORV_TEST_MACRO_VERSION");
    entry.version = v.empty() ? orv::macro::kMacroApiVersion : static_cast<uint32_t>(std::stoul(v));
    return &entry;
}
