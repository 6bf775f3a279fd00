// The template's own behaviour of the hooks that an instance may replace:
// the company check of a launch, the tab pages, the copies between controls
// and bag, the restore of a saved selection, the choice of companies and
// the run-options snapshot.
#include "forms/maintenance/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"

namespace orv::printjob {

using namespace orv::vb;
using maintenance::isObject;
using maintenance::optional;
using maintenance::text;

namespace {
constexpr int32_t kSessioneMultiAzienda = 8;
}

// Session kind 8 checks the companies only for a multi-company entry; any
// other kind asks whether the current company is among the eligible ones.
bool PrintJobForm::ControllaAziende(Variant& aziende) {
    const Variant info = service("ORVSystem_clsInfoSystem");
    if (CLng(optional(info, "TipoSessione", Variant(int32_t{0}))) == kSessioneMultiAzienda) {
        if (!MultiAzi()) return true;
        if (!TornaAziendeSelezionate(aziende)) {
            ask(msg::NessunaAzienda, forms::mb::OKOnly);
            return false;
        }
        const Variant& rs = aziende.deref();
        if (isObject(rs) && CBool(getProperty(rs, "BOF")) && CBool(getProperty(rs, "EOF"))) {
            ask(msg::NessunaAzienda, forms::mb::OKOnly);
            return false;
        }
        return true;
    }
    if (TornaAziendeSelezionate(aziende)) return true;
    ask(msg::AziendaNonAmmessa, forms::mb::OKOnly, text(optional(info, "CodAzienda", Variant(""))), kVerificaModuli);
    return false;
}

// The five pages stay as designed; the "Selezioni" and "Multi azienda"
// pages only show in the multi-company session kind.
void PrintJobForm::ImpostaTab(bool /*ricarica*/) {
    auto& tab = control<forms::TabControl>("tabStampaElab");
    const bool multi = CLng(optional(service("ORVSystem_clsInfoSystem"), "TipoSessione", Variant(int32_t{0}))) ==
                       kSessioneMultiAzienda;
    tab.page(3).visible = multi;
    tab.page(4).visible = multi && MultiAzi();
}

void PrintJobForm::ControlliToParametri() {}
void PrintJobForm::ParametriToControlli() {}
void PrintJobForm::RipristinaSelezione() {}
void PrintJobForm::SelezionaAziende() {}
std::string PrintJobForm::FotografiaOpzioni() { return CStr(opt("XmlElabOpzioni")); }

}  // namespace orv::printjob
