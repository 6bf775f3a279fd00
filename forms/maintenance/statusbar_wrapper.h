// The status-bar wrapper cvstaBarraStato of a maintenance or print/processing
// form: it takes the bitmap path, the company code and the macro flag, then is
// bound to the form's status-bar control with the report name and the macro
// descriptor (handed back unchanged). Bound, it shows the company code in the
// first panel and, when it has a report name and the control a second panel,
// the report name there; the other panels are the form's. The wrapper is an
// object, so that the state manager and the grids can be handed it; Termina
// lets go of the control and the descriptor.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "platform/forms/tab_control.h"

namespace orv::maintenance {

class StatusBarWrapper final : public DispatchObject<StatusBarWrapper, IDispatch> {
public:
    static const ClassInfo& classInfo();

    std::string PercorsoBitmap, CodAzienda;
    bool VBAEnabled = false;

    void Inizializza(forms::StatusBar& bar, const std::string& nomeReport, Variant& vbaGest);
    void Termina();

    forms::StatusBar* barra() const noexcept { return bar_.get(); }
    const std::string& NomeReport() const noexcept { return nomeReport_; }
    const Variant& vbaGest() const noexcept { return vbaGest_; }

private:
    Ref<forms::StatusBar> bar_;
    std::string nomeReport_;
    Variant vbaGest_ = Variant::nothing();
};

// The path of the bitmaps: the client framework's PercorsoInstallazione
// followed by the application parameters' PathBitmap for the transaction.
std::string bitmapPath(const Variant& clientApp, const Variant& parametri, Variant& transazione);

}  // namespace orv::maintenance
