// Fixture: the test form ORVTest.frmProva, created by ProgID from its shared
// library and shown, with its log and its wrappers at hand.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "tests/support/components.h"

namespace orv::forms {

class TestForm : public ::testing::Test {
public:
    static void SetUpTestSuite() { test::registerBuiltComponents(); }
    void SetUp() override {
        answers().clear();
        form = CreateObjectAs<Form>("ORVTest.frmProva");
        form->Show();
        clearLog();
    }
    void TearDown() override { answers().clear(); }

    Variant object() const { return Variant(form); }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::istringstream in(getProperty(object(), "Log").asString());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void clearLog() { call(object(), "ClearLog"); }
    Ref<FieldWrapper> wrapper(const std::string& name) const {
        std::vector<Variant> a{Variant(name)};
        return getProperty(object(), "Wrapper", a).asObject<FieldWrapper>();
    }
    Ref<clsGestStato> stato() const { return getProperty(object(), "GestStato").asObject<clsGestStato>(); }
    void input(std::string op, std::string control, Variant value = {}) {
        apply(*form, Input{std::move(op), std::move(control), "", "", std::move(value)});
    }
    void tool(std::string name) { apply(*form, Input{"tool", "", "tlbStandard", std::move(name), {}}); }

    Ref<Form> form;
};

}  // namespace orv::forms
