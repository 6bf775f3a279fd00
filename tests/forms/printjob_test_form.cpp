#include "tests/forms/printjob_test_form.h"

#include "platform/com/class_registry.h"
#include "platform/com/module.h"
#include "platform/com/vb.h"
#include "platform/forms/control.h"
#include "platform/forms/tab_control.h"

namespace orv::test {

const printjob::PrintJobDescriptor kFrmUrProva{
    .formName = "frmUrProva",
    .component = "ORVTestPrintJob.clsUrProva",
    .classeElabora = "ORVBGLanciaStampe.clsElabora",
    .classeCorrelazione = "ORVBGLanciaStampe.clsCrLanciaStampe",
    .classeMultiAzi = "ORVBGLanciaStampe.clsMultiAzi",
    .multiAzi = false,
    .solaLettura = true,
    .versione = "2.00.0544",
};

const printjob::EntryDescriptor kClsUrProva{"clsUrProva", "ORVTestPrintJob.clsUrProva",
                                            guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C1}"),
                                            guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C2}"),
                                            [] { return Ref<printjob::PrintJobForm>(make<frmUrProva>()); }};

const ClassInfo& clsUrProva::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrProva);
    return info;
}

bool frmUrProva::ControllaAziende(Variant&) { return true; }

void frmUrProva::CreaControlli() {
    auto& tab = control<forms::TabControl>("tabStampaElab");
    addIn<forms::TextBox>(&tab, 0, "txtdes_nota").setGeometry({240, 900, 3000, 300});
}

void frmUrProva::ControlliToParametri() {
    if (!controlli_.isObject() || controlli_.isNothing()) controlli_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    std::vector<Variant> args{Variant("des_nota"), Variant(control<forms::TextBox>("txtdes_nota").text())};
    call(controlli_, "Aggiungi", args);
}

}  // namespace orv::test

namespace {
const orv::Module kModule{orv::classEntry<orv::test::clsUrProva>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
