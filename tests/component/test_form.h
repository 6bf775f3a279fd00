// ORVTest.frmProva: a small form that exists only for the tests of the
// headless form model and of `orvhost form`. It carries one control of each
// kind inside frames and tab pages, a toolbar, a status bar, the control
// wrappers with one dependency chain, a state manager, a close guard that
// asks about unsaved changes, a launch guard that holds while its question is
// open, and a button that unloads the form from inside its own handler.
// Every handler writes one line into the log that tests read (Log).
#pragma once

#include <string>
#include <vector>

#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/gest_stato.h"

namespace orv::test {

class frmProva : public forms::Form {
public:
    static constexpr Guid kClsid = guid("{3D0F6A52-7C1E-4B8A-9E2D-5F4A6B7C8D91}");
    static constexpr Guid kIid = guid("{3D0F6A52-7C1E-4B8A-9E2D-5F4A6B7C8D92}");
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    frmProva();

    std::vector<std::string> log;
    Ref<forms::clsGestStato> i_Stato;
    Ref<forms::FieldWrapper> wrapper(std::string_view controlName) const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void onTool(const Variant& tool);
    void connect(forms::FieldWrapper& w, forms::WrapperEvent e, std::string label);
    std::vector<Ref<forms::FieldWrapper>> wrappers_;
    bool i_blnLancioInCorso = false;
};

}  // namespace orv::test
