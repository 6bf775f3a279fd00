// The template's own behaviour of the hooks that an instance may replace:
// the company check of a launch, the tab pages, the copies between controls
// and bag, the restore of a saved selection, the choice of companies and
// the run-options snapshot.
#include "forms/maintenance/late_binding.h"
#include "forms/printjob/group_processing.h"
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

// The pages by caption: "Multi azienda" only for a multi-company entry; a
// report entry keeps only "Stampa" and "Selezioni"; a processing without a
// report calls its "Stampa" page "Parametri aggiuntivi"; page 1 never shows;
// "Selezioni" and "Multi azienda" only in the multi-company session kind and
// not for an application caller ("Z"). Last, the map of the visible pages.
void PrintJobForm::ImpostaTab(bool /*ricarica*/) {
    auto& tab = control<forms::TabControl>("tabStampaElab");
    const int16_t n = tab.tabs();
    auto hide = [&](int16_t i) {
        if (i < 0 || i >= n) return;
        tab.page(i).enabled = false;
        tab.page(i).visible = false;
    };
    const int16_t m = IndiceTab(tab, "Multi azienda");
    if (MultiAzi() && m >= 0) {
        tab.page(m).enabled = true;
        tab.page(m).visible = true;
    } else if (!MultiAzi() && m > 0) {
        hide(m);
    }
    const std::string tipo = IndTipoElab();
    if (tipo == "R")
        for (int16_t i = 0; i < n; ++i)
            if (tab.page(i).caption != "Stampa" && tab.page(i).caption != "Selezioni") hide(i);
    if ((tipo == "B" || tipo == "Z") && Trim(NomeReport()).empty())
        if (const int16_t p = IndiceTab(tab, "Stampa"); p >= 0) tab.page(p).caption = "Parametri aggiuntivi";
    if (n > 1) tab.page(1).visible = false;
    const bool multi = CLng(optional(service("ORVSystem_clsInfoSystem"), "TipoSessione", Variant(int32_t{0}))) ==
                       kSessioneMultiAzienda;
    if (!multi || TipoChiamante == "Z")
        for (int16_t i : {int16_t{3}, int16_t{4}})
            if (i < n) tab.page(i).visible = false;
    i_strTabVisibili.clear();
    for (int16_t i = 0; i < n; ++i) i_strTabVisibili += tab.page(i).visible ? '1' : '0';
}

void PrintJobForm::ControlliToParametri() {}
void PrintJobForm::ParametriToControlli() {}
void PrintJobForm::RipristinaSelezione() {}
void PrintJobForm::SelezionaAziende() {}
std::string PrintJobForm::FotografiaOpzioni() { return CStr(opt("XmlElabOpzioni")); }

}  // namespace orv::printjob
