// The template's own behaviour of the hooks that an instance may replace:
// the company check of a launch, the tab pages, the copies between controls
// and bag, the restore of a saved selection, the choice of companies and
// the run-options snapshot.
#include "forms/common/late_binding.h"
#include "forms/printjob/group_processing.h"
#include "forms/printjob/printjob_form.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

namespace {
constexpr int32_t kSessioneMultiAzienda = 8;
}

// Session kind 8 checks the companies only for a multi-company entry; any
// other kind asks whether the current company is among the eligible ones
// (a session without a company is told that no company is chosen).
bool PrintJobForm::ControllaAziende(Variant& aziende) {
    const Variant info = service("ORVSystem_clsInfoSystem");
    if (CLng(optional(info, "TipoSessione", Variant(int32_t{0}))) == kSessioneMultiAzienda) {
        if (!MultiAzi()) return true;
        if (!TornaAziendeSelezionate(aziende)) {
            ask(msg::NessunaAzienda, forms::mb::OKOnly | forms::mb::Critical);
            return false;
        }
        const Variant& rs = aziende.deref();
        if (auto r = rs.optionalObject<ado::Recordset>(); r && r->Bof() && r->Eof()) {
            ask(msg::NessunaAzienda, forms::mb::OKOnly | forms::mb::Critical);
            return false;
        }
        return true;
    }
    if (TornaAziendeSelezionate(aziende)) return true;
    // A session that was given no company has none to run for: it is told so, not that its company is refused.
    const std::string azienda = vb::Trim(vb::textOf(optional(info, "CodAzienda", Variant(""))));
    if (azienda.empty()) ask(msg::NessunaAzienda, forms::mb::OKOnly | forms::mb::Critical);
    else ask(msg::AziendaNonAmmessa, forms::mb::OKOnly | forms::mb::Critical, azienda, kVerificaModuli);
    return false;
}

// The form's grids, by their names on the form: the parameter and selection
// grids of the "Stampa" and "Selezioni" pages, when the instance has placed
// them and not handed them over itself.
void PrintJobForm::collegaGriglie() {
    if (!usrGrigliaParametri1.holdsObject())
        if (forms::Control* c = find("usrGrigliaParametri1")) usrGrigliaParametri1 = latebound::asVariant(c);
    if (!usrGrigliaSelezioni1.holdsObject())
        if (forms::Control* c = find("usrGrigliaSelezioni1")) usrGrigliaSelezioni1 = latebound::asVariant(c);
}

// The pages by caption: "Stampa" with the user query's report parameters,
// "Selezioni" with its selections, "Multi azienda" for a multi-company entry
// (its company grid set up and made the current grid); a page whose grid has
// nothing to show, or that the form lacks, is hidden. A report entry keeps
// only "Stampa" and "Selezioni"; a processing without a report calls its
// "Stampa" page "Parametri aggiuntivi"; page 1 never shows; "Selezioni" and
// "Multi azienda" only in the multi-company session kind and not for the
// caller chiamanteSenzaPagineMulti names. Last, the map of the visible pages.
void PrintJobForm::ImpostaTab(bool ricarica) {
    auto& tab = control<forms::TabControl>("tabStampaElab");
    const int16_t n = tab.tabs();
    ImpostaPagineGriglie(tab, ricarica);
    if (forms::Control* griglia = find("cvdetMultiAzi"))
        callWith(latebound::asVariant(griglia), "ImpostaTab", {latebound::asVariant(&tab), Variant(int16_t{4})});
    if (n > 1) tab.page(1).visible = false;
    if (CLng(optional(info_, "TipoSessione", Variant(int32_t{0}))) != kSessioneMultiAzienda || chiamanteSenzaPagineMulti())
        for (int16_t i : {int16_t{3}, int16_t{4}})
            if (i < n) tab.page(i).visible = false;
    MappaPagine(tab);
}

void PrintJobForm::MappaPagine(const forms::TabControl& tab) {
    i_strTabVisibili.clear();
    for (int16_t i = 0; i < tab.tabs(); ++i) i_strTabVisibili += tab.page(i).visible ? '1' : '0';
}

// A reload (the restore of the selection) takes the grids back to the user
// query's own parameters and selections, dropping what was typed in them.
void PrintJobForm::ImpostaPagineGriglie(forms::TabControl& tab, bool ricarica) {
    const int16_t n = tab.tabs();
    auto show = [&](int16_t i, bool on) {
        if (i < 0 || i >= n) return;
        tab.page(i).enabled = on;
        tab.page(i).visible = on;
    };
    collegaGriglie();
    GrigliaVisibile = false;
    if (const int16_t p = IndiceTab(tab, "Stampa"); p >= 0 && n > 0) {
        bool any = false;
        if (usrGrigliaParametri1.holdsObject()) {
            callWith(usrGrigliaParametri1, "Inizializza", {byRef(libraries_)});
            Variant cod(CodQuery);
            any = CBool(callWith(usrGrigliaParametri1, ricarica ? "RicaricaParametriReport" : "CaricaParametriReport", {byRef(cod)}));
            letProperty(usrGrigliaParametri1, "Visible", Variant(any));
            if (any && !ricarica) {
                Variant meta(CodMetaQuery);
                callWith(usrGrigliaParametri1, "ImpostaQuery", {byRef(cod), Variant(int16_t{2}), byRef(meta)});
            }
        }
        show(p, any);
        GrigliaVisibile = GrigliaVisibile || any;
    }
    if (const int16_t s = IndiceTab(tab, "Selezioni"); s >= 0) {
        bool any = false;
        if (usrGrigliaSelezioni1.holdsObject()) {
            // An entry without a user query, or a query whose definition is empty (Null), has
            // no WHERE part to start from; any other failure of the definition ends the set-up.
            Variant w("");
            std::string ordine;
            try {
                if (CodQuery != 0) w = Variant(LeggiDefinizioneQuery(ordine));
            } catch (const ComError& e) {
                if (e.number() != vb::InvalidUseOfNull) throw;
            }
            Variant cod(CodQuery);
            callWith(usrGrigliaSelezioni1, ricarica ? "ReInizializza" : "Inizializza", {byRef(cod), byRef(libraries_), byRef(w)});
            // The grid's rows come in the order of the query's definition.
            letProperty(usrGrigliaSelezioni1, "OrderBy", Variant(ordine));
            any = CBool(callWith(usrGrigliaSelezioni1, "EsistonoSelezioni", {byRef(cod), byRef(libraries_)}));
            letProperty(usrGrigliaSelezioni1, "Visible", Variant(any));
            OrderBySelezioni = vb::textOf(getProperty(usrGrigliaSelezioni1, "OrderBy"));
        }
        show(s, any);
        GrigliaVisibile = GrigliaVisibile || any;
    }
    forms::Control* griglia = find("cvdetMultiAzi");
    const int16_t m = IndiceTab(tab, "Multi azienda");
    if (MultiAzi()) {
        show(m, true);
        if (griglia) {
            Variant g = latebound::asVariant(griglia), nessuno = Variant::nothing();
            Variant colonne(CreateObject("ORVClientApp.clsCollection")), chiavi(CreateObject("ORVClientApp.clsCollection"));
            const Variant barra = cvstaBarraStato ? latebound::asVariant(cvstaBarraStato.get()) : nessuno;
            callWith(g, "Inizializza",
                     {Variant(std::string(d_.component)), Variant(CodSubvoce()), nessuno, latebound::asVariant(this), barra,
                      colonne, i_clsDatiValuta, byRef(libraries_), chiavi, byRef(AbilitazioniProfiliUtenti)});
            Variant parametri = service("ParametriAppMTS_clsParametriAppMTS");
            auto info = [this](const char* name) { return Variant(vb::textOf(optional(info_, name, Variant("")))); };
            auto valore = [&](int32_t n) {
                return callWith(parametri, "ValoreParametroApplicativo", {byRef(tr_), byRef(info_), Variant(int32_t{0}), Variant(n)});
            };
            auto percorso = [&](const char* name) { return callWith(parametri, name, {byRef(tr_)}); };
            const Variant decimali =
                i_clsDatiValuta.holdsObject() ? getProperty(i_clsDatiValuta, "NumDecImpAmm") : Variant(int16_t{0});
            const Variant stato(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(i_Stato.get()))));
            callWith(g, "ImpostaSessione",
                     {optional(info_, "ModalitaOperativa", Variant(int16_t{0})), valore(1), valore(2), valore(3),
                      percorso("PathBitmap"), percorso("PathFileImpostazioneActiveBar"), info("CodAzienda"), info("CodUtente"),
                      info("TipoUtente"), info("ModuliAttivi"), decimali, byRef(tr_), Variant(VBAEnabled), stato});
            GrigliaCorrente = g;
        }
    } else if (m > 0) {
        show(m, false);
        // The page's controls go with it; names the form lacks are passed over.
        for (const char* name : {"cvdetMultiAzi", "cmdSelect", "cmdDeselect", "cmdSelectAzi", "cmdDeselectAzi", "lblcod_azienda_da",
                                 "lblcod_azienda_a", "txtcod_azienda_a", "txtcod_azienda_da", "txtdes_azienda_a",
                                 "txtdes_azienda_da", "cmdRicercaAziende"})
            if (forms::Control* c = find(name)) {
                c->setEnabled(false);
                c->setVisible(false);
            }
    }
    const std::string tipo = IndTipoElab();
    if (tipo == "R")
        for (int16_t i = 0; i < n; ++i)
            if (tab.page(i).caption != "Stampa" && tab.page(i).caption != "Selezioni") show(i, false);
    if ((tipo == "B" || tipo == "Z") && Trim(NomeReport()).empty())
        if (const int16_t p = IndiceTab(tab, "Stampa"); p >= 0) tab.page(p).caption = "Parametri aggiuntivi";
}

void PrintJobForm::ControlliToParametri() {}
void PrintJobForm::ParametriToControlli() {}
// The restore of the selection: the fields as the snapshot holds them, the
// user's layout over them, then the pages with their grids reloaded.
void PrintJobForm::RipristinaSelezione() {
    RipristinaStatoControlli(classiVisuali(), i_snapshot);
    ImpostaDefaultUtente(false);
    ImpostaTab(true);
}
void PrintJobForm::SelezionaAziende() {}
std::string PrintJobForm::FotografiaOpzioni() { return CStr(opt("XmlElabOpzioni")); }

}  // namespace orv::printjob
