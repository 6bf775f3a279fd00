// The fixture of the VAT-code maintenance on both engines: the catalogue,
// the test user's rights on the sub-item, a session's Libraries, the entry
// class ORVURIva.clsURIva created by ProgID, and a caller (the shell, or the
// program that opened the form) that records every callback it receives.
// Input reaches the form as a front end sends it; questions are answered by script.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "tests/framework/correlation/correlation_fixture.h"

namespace orv::test {

inline constexpr const char* kEntry = "ORVURIva.clsURIva";
inline constexpr const char* kSubVoce = "CAGSIVA";

// A late-bound call with its arguments in place.
inline Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

// The caller's IUserCallback: each call as "Name(arg|arg)"; the navigation
// calls write `nextKeys` into the keys they are handed, a delete `afterDelete`.
class ShellCallback final : public DispatchObject<ShellCallback, IDispatch> {
public:
    static const ClassInfo& classInfo();
    std::vector<std::string> calls;
    Variant nextKeys, afterDelete;
    bool has(const std::string& prefix) const;
};

class MaintenanceTest : public CorrelationTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void addCode(const std::string& code, const std::string& des, double prc = 22);
    // The starts; each leaves the form it opened in form_ (Nothing when none).
    void startNew();
    void startOn(const std::string& code, Variant bookmark = Variant());
    Ref<forms::Form> form() const;
    Variant formVar() const { return formVar_; }
    Variant prop(const char* name) const { return getProperty(formVar_, name); }
    // Front-end input: text into a field, a tool click, an answer.
    void type(const std::string& control, const std::string& text);
    void tool(const std::string& name);
    void focus(const std::string& control);
    std::string textOf(const std::string& control) const;
    int16_t stato() const { return vb::CInt(prop("Stato")); }
    // The questions asked since the last clear, their texts in order.
    static std::vector<std::string> asked();
    std::string des(const std::string& code);

    Variant libraries_, entry_, formVar_ = Variant::nothing(), callbackVar_;
    Ref<ShellCallback> callback_;
};

}  // namespace orv::test
