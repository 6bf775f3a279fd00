/*
 * Puts a form's company code and report name on its status bar and exposes them to late-bound
 * callers. CodAzienda must be set before Inizializza, which reads it once; Termina later drops
 * what was bound. bitmapPath uses none of that state.
 */
#include "forms/maintenance/statusbar_wrapper.h"

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/closing_log.h"

namespace orv::maintenance {

const ClassInfo& StatusBarWrapper::classInfo() {
    using T = StatusBarWrapper;
    using VT = VarType;
    // Built on the first call and shared by every instance. The values have getters without
    // setters, so late-bound callers can read but not assign them.
    static const ClassInfo info =
        Members<T>("clsStatusBar", "", guid("{5E2C7A90-1B34-4D8F-A6E1-0C9B3F7D2A58}"), Guid{})
            .get("PercorsoBitmap", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.PercorsoBitmap); })
            .get("CodAzienda", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.CodAzienda); })
            .get("VBAEnabled", {}, VT::Boolean, [](T& o, CallArgs&) { return Variant(o.VBAEnabled); })
            .get("NomeReport", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.nomeReport_); })
            .method("Termina", {}, VT::Empty, [](T& o, CallArgs&) { o.Termina(); return Variant(); })
            .build();
    return info;
}

void StatusBarWrapper::Inizializza(forms::StatusBar& bar, const std::string& nomeReport, Variant& vbaGest) {
    bar_ = Ref<forms::StatusBar>(&bar);
    nomeReport_ = nomeReport;
    vbaGest_ = vbaGest.deref();
    bar.setPanelText(1, CodAzienda);
    if (!nomeReport.empty() && bar.panels() >= 2) bar.setPanelText(2, nomeReport);
}

void StatusBarWrapper::Termina() {
    forms::recordClosing("cvstaBarraStato", "Termina");
    // From here barra() gives null, while NomeReport keeps its value.
    bar_.reset();
    vbaGest_ = Variant::nothing();
}

std::string bitmapPath(const Variant& clientApp, const Variant& parametri, Variant& transazione) {
    std::vector<Variant> args{Variant::byRef(transazione)};
    // No separator is inserted, so the parts must supply it: "C:\App\" and "Bmp" give
    // "C:\App\Bmp".
    return vb::CStr(getProperty(clientApp, "PercorsoInstallazione")) + vb::CStr(call(parametri, "PathBitmap", args));
}

}  // namespace orv::maintenance
