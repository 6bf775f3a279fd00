// The print/processing form template: a form that collects the options of
// one run of a job (the controls bag, the grids' where clause and formulas,
// the execution mode) and launches it in the foreground, in the background,
// on a schedule or for several companies through the suite's client
// framework or the component's multi-company object; it keeps the run state
// in itself, in the run options and in its state flags, saves its window
// placement per user and sub-item, and reports to its caller when it closes.
// A component is a descriptor (printjob_descriptor.h) plus the hooks below,
// which an instance overrides where it differs; everything else is here.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "forms/fields/builder.h"
#include "forms/maintenance/statusbar_wrapper.h"
#include "forms/maintenance/toolbar_wrapper.h"
#include "forms/printjob/combos.h"
#include "forms/printjob/company_list.h"
#include "forms/printjob/control_snapshot.h"
#include "forms/printjob/launch_outcome.h"
#include "forms/printjob/group_processing.h"
#include "forms/printjob/printjob_descriptor.h"
#include "forms/printjob/run_phases.h"
#include "platform/com/dispatch.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/gest_stato.h"
#include "platform/forms/tab_control.h"

namespace orv::printjob {

// The run modes of a launch (`enModalitaEsecuzioneStampa`).
namespace mes {
inline constexpr int32_t Anteprima = 0, Stampa = 1, EsportaQuery = 2, EseguiStampa = 3, SalvaStampa = 4,
                         InviaReport = 5, Elabora = 6, InviaFax = 7;
}
// How the entry class runs the form (`enModalitaEsecuzioneForm`).
namespace mef {
inline constexpr int32_t Interattiva = 0, TestCase = 1, Background = 2;
}
// Execution-mode bits of the run options.
namespace esecuzione {
inline constexpr int32_t Immediata = 1, Differita = 2, Pianificata = 4, Mirror = 8;
}

// Message numbers the template shows or raises.
namespace msg {
inline constexpr int32_t NoElaborazione = static_cast<int32_t>(0x80041DB6);
inline constexpr int32_t NoStampa = static_cast<int32_t>(0x80041DB5);
inline constexpr int32_t ConfermaMirror = static_cast<int32_t>(0x80041441);
inline constexpr int32_t NessunaAzienda = static_cast<int32_t>(0x80041D56);
inline constexpr int32_t AziendaNonAmmessa = static_cast<int32_t>(0x80042369);
inline constexpr int32_t ParametriErrati = static_cast<int32_t>(0x8004142A);
inline constexpr int32_t SelezioniErrate = static_cast<int32_t>(0x8004142E);
inline constexpr int32_t Accodata = static_cast<int32_t>(0x80041D4C);
inline constexpr int32_t MultiAziendaRifiutata = static_cast<int32_t>(0x80041DCD);
inline constexpr int32_t LancioInCorso = static_cast<int32_t>(0x80041D69);
inline constexpr int32_t IntervalloAziende = static_cast<int32_t>(0x80041D64);
}  // namespace msg

inline constexpr const char* kVerificaModuli = "verificare il Codice Fiscale oppure i moduli abilitati";

// The line feed and "AND " that join the fixed where clause of a report.
std::string joinFixedWhere(const std::string& where, const std::string& fissa);

class PrintJobForm : public forms::Form {
public:
    explicit PrintJobForm(const PrintJobDescriptor& d);
    ~PrintJobForm() override;
    const PrintJobDescriptor& descriptor() const noexcept { return d_; }
    const ClassInfo& info() const override;

    // ---- Set-up by the entry class ----------------------------------------------------
    void Inizializza(Variant& libraries, Variant& opzioni, Variant& parametriUs, Variant& vbaGest, Variant& vba,
                     Variant& pianifica);
    Variant service(std::string_view key) const;
    const Variant& Libraries() const noexcept { return libraries_; }

    // ---- State: the form's own -----------------------------------------------------------
    bool Terminato = false, VBAEnabled = false, ElabGruppiFormInvisibile = false, StampaDefinitiva = false;
    // The caller's side of a program this form starts: the bookmark it keeps, the
    // modified-on-insert flag (this form inserts nothing, so it stays False).
    Variant i_vntBookmark;
    bool ModificatoSuInserimento = false;
    bool i_blnUsaUltimeImpoStampa = false;
    int16_t i_intIndElab = 0, NumeroCopieDefault = 1;
    int32_t CodQuery = 0, CodMetaQuery = 0, ProgQueryUtente = 0, DefaultOutputMultipli = 0, NumeroPagineStampate = 0;
    std::string DefaultBKG, TipoChiamante, WhereReportFissa, NomeTestCase, DesParametriQuery;
    Variant ParametriReport = Variant::nothing(), ParametriUs = Variant::nothing();
    Variant AbilitazioniProfiliUtenti = Variant::nothing();
    // The state manager, made with the form, set up once the form is loaded and
    // handed to every wrapper; the kind-of-entry flags that decide the print
    // and processing tools are its own, reached here by name.
    const Ref<forms::clsGestStato> i_Stato = make<forms::clsGestStato>();
    bool& ElaborazioneBase = i_Stato->Opzioni().blnElaborazioneBase;
    bool& ElaborazioneAbilitata = i_Stato->elaborazioneAbilitata;
    bool& StampaAbilitata = i_Stato->stampaAbilitata;
    bool& StampaConReport = i_Stato->stampaConReport;
    void setUserCallBack(const Variant& callback);
    const Variant& UserCallBack() const noexcept { return callback_; }

    // ---- State: kept in the run options -----------------------------------------------------
    Variant opt(std::string_view name) const;
    void setOpt(std::string_view name, Variant v);
    const Variant& ElabOpzioni() const noexcept { return opzioni_; }
    void setElabOpzioni(const Variant& o) { opzioni_ = o; }
    bool BKG() const;
    void setBKG(bool v);
    bool MultiAzi() const;
    void setMultiAzi(bool v);
    bool ElabGruppi() const;
    void setElabGruppi(bool v);
    bool ChiamataDaElabGruppi() const;
    std::string CodSubvoce() const;
    std::string NomeReport() const;
    void setNomeReport(const std::string& v);
    std::string IndTipoElab() const;
    std::string DesProgramma() const;
    std::string ElabGUID() const;
    bool Mirror() const;
    bool ArchiviazioneGestita();
    bool ArchiviazioneGestitaEAbilitata();

    // ---- The launch ------------------------------------------------------------------------------
    void LanciaStampa(int32_t modo, Variant& objectParam);
    bool lancioInCorso() const noexcept { return i_blnLancioInCorso; }
    void CaricaWhereParametri(Variant& where, Variant& orderBy, Variant& parametri);
    void CaricaWhereGestioni(Variant& where, Variant& orderBy, Variant& parametri);
    void CaricaFormuleParametri(Variant& formule, Variant& parametri);
    Variant i_objObjectParam = Variant::nothing(), controlli_ = Variant::nothing(), pianifica_ = Variant::nothing();
    Variant i_objElabora = Variant::nothing(), i_objCorrelazione = Variant::nothing(), i_objMultiAzi = Variant::nothing();
    // The grids of the form; Nothing when the component has none (then they count as hidden).
    Variant usrGrigliaParametri1 = Variant::nothing(), usrGrigliaSelezioni1 = Variant::nothing();
    Variant i_colParametriGriglia = Variant::nothing();
    std::string OrderBySelezioni;
    // The grid the toolbar's row, export and layout commands act on: the company grid of a
    // multi-company form, Nothing otherwise.
    Variant GrigliaCorrente = Variant::nothing();

    // ---- Toolbar commands -------------------------------------------------------------------------
    void toolClick(const Variant& tool);
    void comboChange(const Variant& tool);
    // The macro tools "mnuVBA_IDE", "mnu_VBA_DEBUG" and "mnu_VBA_MACRO"; nothing while macros are off.
    void ComandoMacro(const std::string& tool);
    // Macros on, and the macro system allows the macro editor (its EditorConsentito).
    bool editorMacroConsentito() const;

    // ---- Related programs of the fields, and what they hand back ------------------------
    // A registered field wrapper with its parameter name; the lookups find a field by that name.
    struct CampoRegistrato {
        std::string parametro;
        Ref<forms::FieldWrapper> wrapper;
    };
    virtual std::vector<CampoRegistrato> campiRegistrati() { return {}; }
    // The fields that a related program's chosen row fills, with the columns they take, by
    // calling control; the first field's value is the key the program opens on. None here.
    struct CampoColonna {
        std::string campo, colonna;
    };
    virtual std::vector<CampoColonna> campiCorrelati(const std::string& /*controllo*/) { return {}; }
    void RicercaGestioneCorrelata(const Variant& edit);
    void RitornaCampoChiamante(const Variant& edit, const Variant& recordsets, int32_t risultatoF8);
    void RitornaAToolbarChiamante(const Variant& tool);
    // The last related program started, and the programs open from the related-programs band by tool.
    Variant i_objGestioneRichiamata = Variant::nothing(), i_colGestCollAttive = Variant::nothing();

    // ---- The user query's definition -------------------------------------------------------
    // The WHERE part of the user query's definition; its FROM and ORDER BY parts go into the
    // bag's "Par_QueryBuilder_From" and "Par_QueryBuilder_OrderBy" when the bag has them.
    std::string LeggiDefinizioneQuery();
    // The same, with the ORDER BY part of the definition in `orderBy`.
    std::string LeggiDefinizioneQuery(std::string& orderBy);

    // ---- Company-range lookups -------------------------------------------------------------
    // Connects the lookups of a range field (txtcod_azienda_da or txtcod_azienda_a) to its wrapper.
    void collegaRicercaAzienda(const Ref<forms::FieldWrapper>& w);
    void EventoLookUpInizializzaAzienda(Variant& lookUp);
    void EventoLookUpImpostaFiltroAzienda(forms::FieldWrapper& w, Variant& lookUp);
    void EventoLookUpFineAzienda(forms::FieldWrapper& w, Variant& lookUp, int16_t risultato);
    template <class Step>
    void lookupStep(Step&& step);

    // ---- Final print, previews, close ---------------------------------------------------------
    void TrovataStampaDefinitiva();
    void ChiusuraAnteprima(int16_t chiave);
    Variant i_colAnteprime = Variant::nothing();
    int16_t anteprime = 0;
    void Lancia_Form_Unload();
    std::string Versione() const;
    std::string SubVoceGestione() const { return CodSubvoce(); }

    // ---- Window placement ------------------------------------------------------------------------
    void SalvaPosizioneForm();
    void RipristinaPosizioneForm();

    // ---- Steps of the template's run-time units (run phases, toolbar state,
    //      saved settings, company list, group processing), called through
    //      template_steps.cpp with what each unit takes from the form.
    bool EseguiFase0();
    bool RecuperaElabActionBKG(const std::string& indTipoElab, const std::string& nomeReport, bool bkg, Variant& azione);
    bool CaricaParametriEsporta(const std::string& orderBy, Variant& opzioni, Variant& errori);
    bool EseguiFase2(Variant& opzioni, Variant& parametri, Variant& errori, int32_t azione);
    bool CreaParametriGruppo(Variant& objectParam);
    void DisabilitaStrumentiStampa();
    void RiabilitaStrumentiStampa();
    void Save_Xml_Default_Stampe_Elab();
    void Load_Xml_Default_Stampe_Elab();
    void SalvaStatoControlli();
    void ImpostaDefaultUtente(bool inizializzaControlli);
    void CaricaComboToolbar();
    void AggiornaIndiceComboToolbar();
    void Delete_Xml_Default_Stampe_Elab();
    // Everything this entry's launch would hand its job, packed in one bag, without running it.
    bool ElabGruppiTornaObjctParam(Variant& objectParam);
    // The form's field wrappers (i_arrClassiVisuali) in slot order, an empty Ref for an
    // empty slot; the saved settings and the control snapshot walk them. None by default.
    virtual WrapperSlots classiVisuali() { return {}; }
    // The parameter keys of those wrappers, slot by slot (i_arrNomiClassiVisuali): the
    // launch marks the fields named in its errors by them, and the telephone call reads
    // them. By default each wrapper's control name without its three-letter prefix, ""
    // for an empty slot; an instance that registers keys of its own gives them here.
    virtual std::vector<std::string> nomiClassiVisuali();
    // The tool and combo commands that reach the template's units; false for any other name.
    bool comandoTemplate(const std::string& tool);
    bool comboTemplate(const std::string& tool);
    void GestioneTestCase(std::string& tool);
    void tellTestCase(const std::string& tool);
    void ImpostaStampante();
    // The printer-available flag (i_blnStampanteDisponibile): True from the load;
    // while False the print tools stay off.
    bool i_blnStampanteDisponibile = true;
    // The toolbar wrapper, made at load before the instance's controls; raises 91 before.
    maintenance::ToolbarWrapper& cvActGest() const;
    // The toolbar steps every instance's ImpostaClassiVisuali opens with: the
    // wrapper takes the sub-item and loads the layout "ActiveBarStEl.tb2" onto
    // the frame fragestione with i_Stato, i_Stato goes to its initial state,
    // the macro tools come while macros are on, and without a printer the
    // tools mnuStampa and mnuEseguiStampa are disabled.
    void ImpostaToolbarStampeElab();
    // The form's own state word, which a print/processing form never changes (its state manager keeps its own).
    int16_t Stato() const noexcept { return 0; }
    // The state manager's set-up before the form's wrappers are made: the
    // manager initialised with the form, the toolbar, the status-bar wrapper,
    // the run options and the rights.
    void ImpostaStato();
    // The status-bar wrapper, made at load before the instance's controls.
    Ref<maintenance::StatusBarWrapper> cvstaBarraStato;
    // The printer of the last settings: the report's printer found at load,
    // or the one chosen with the printer command; phase 0 of a run in mode 3
    // puts it back into the run options.
    const std::string& StampanteUltimeImpostazioni() const noexcept { return stampanteScelta_; }
    // The callbacks of a program the form started: an operation it did, the
    // form enabled or not, and its close (after a print when indElab is -1).
    void StatoChiamanteZoom(int16_t operazione);
    void AbilChiamanteZoom(bool abilita);
    void ChiusuraUser(int16_t indElab);
    // Wires the template's company list over the "Multi azienda" page's controls
    // (cvdetMultiAzi, cmdSelect, cmdDeselect, cmdRicercaAziende), for an instance
    // that creates those controls and keeps no list of its own.
    void collegaListaAziende();
    ComboState i_combo;
    ControlSnapshot i_snapshot;
    CompanyList i_listaAziende;
    RigheElabGruppi i_arrRigheElabGruppi;
    std::string i_strTabVisibili;
    Variant i_objVoip = Variant::nothing();
    // The currency data of the transaction (clsDatiValuta), filled by the application
    // utilities at load and handed to the company grid and the launches; Nothing after unload.
    Variant i_clsDatiValuta = Variant::nothing();
    // The toolbar state; an instance may add its own tools' state after the template's.
    virtual void AbilitaToolbar();
    // The ticked companies of a run; an instance with its own company list answers from it.
    virtual bool TornaAziendeSelezionate(Variant& aziende);

    // ---- Per-instance hooks -------------------------------------------------------------------------
    // The company check of a launch; the template's asks the company list by session kind.
    virtual bool ControllaAziende(Variant& aziende);
    // The tab pages of the form (reload: a later call after a document choice).
    virtual void ImpostaTab(bool ricarica);
    // The caller for which the tab set-up hides the selection and company pages
    // whatever the session: an application caller ("Z") here.
    virtual bool chiamanteSenzaPagineMulti() const { return TipoChiamante == "Z"; }
    // Whether the unload gives an application caller ("Z") its zoom back; the
    // VAT giro and company-utilities forms never touch the caller's zoom.
    virtual bool riabilitaZoomChiamante() const { return true; }
    // The tabs-shown flag: True while the tab control's pages are shown; the
    // placement restore applies the saved size for caller "P" only while True.
    bool TabMostrate() const noexcept { return tabShown_; }
    // What the tab set-up found: the parameter or the selection page shows.
    bool GrigliaVisibile = false;
    // The tab set-up's steps every instance shares: the parameter and selection
    // pages by their grids, the company page by MultiAzi (its grid set up, or
    // its controls hidden), and the rules of a report entry and of a processing
    // without report; then, after an instance's own steps, the map of the pages.
    void ImpostaPagineGriglie(forms::TabControl& tab, bool ricarica);
    void MappaPagine(const forms::TabControl& tab);
    // The controls' values into the controls bag, and back.
    virtual void ControlliToParametri();
    virtual void ParametriToControlli();
    // A confirmation of the instance's own before the where clause is built; false stops the launch.
    virtual bool ConfermaLancio() { return true; }
    // The restore of the saved selection (the fields back to the snapshot, the
    // layout over them, the pages with their grids reloaded), the choice of the companies of a run,
    // and the snapshot of the run options that a run takes with it.
    virtual void RipristinaSelezione();
    virtual void SelezionaAziende();
    virtual std::string FotografiaOpzioni();
    // The instance's controls and its rules at load.
    virtual void CreaControlli() {}
    virtual void RegoleCaricamento() {}
    // The caption the entry class gives the window after its load: the user query's description.
    virtual std::string startCaption() const { return DesProgramma(); }

    // The message service's text of a number with up to two texts, in a box under the
    // window's caption; the answer. A message that only informs (OK alone, the
    // information icon) is a notice: nothing waits for it, and the answer is OK.
    int32_t ask(int32_t numero, int32_t buttons, const std::string& testo1 = {}, const std::string& testo2 = {});
    // One trace line through the menu database.
    void trace(const Variant& menuDb, const std::string& line);

protected:
    // An instance that shows the pages itself for caller kind "P" says so here.
    void setTabMostrate(bool shown) noexcept { tabShown_ = shown; }
    // What the form's wrappers take before they are bound (fields::makeWrapper):
    // the state manager, the application parameters' control setting (asked
    // anew for each text and combo wrapper), the system information's values,
    // the libraries and the transaction.
    fields::WrapperServices wrapperServices();
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;
    // An instance's closing of its wrappers: each one in `slots` lets go of
    // its event handlers and ends, and its slot is emptied.
    static void releaseWrappers(std::span<Ref<forms::FieldWrapper>> slots);

private:
    struct Launch;
    void pointer(int16_t p);
    void endOfLaunch(Launch& l, bool failed);
    void launchSteps(Launch& l);
    // The lists of the run's findings by the rules of its mode; true when one was shown.
    bool showFindings(Launch& l, bool failed);
    // How a launch ended, told in the notice line and the status bar (`elencato`: its findings were listed).
    void tellOutcome(int32_t modo, Esito esito, const std::string& motivo, bool elencato = false);
    void tellStatus(const std::string& text);
    // The text of the last message ask() showed: the reason a refused launch names.
    std::string ultimoMessaggio_;
    std::string appKey() const;
    void ImpostaForm();
    // The wrappers the instance made take the state manager, which goes to its initial state.
    void collegaStato();
    // The key of the report's printer settings: CodSubvoce & "_" & NomeReport.
    std::string chiaveStampante() const { return CodSubvoce() + "_" + NomeReport(); }
    std::string section() const;
    void releaseAll();
    bool comandoGriglia(const std::string& tool, const std::string& caption);
    void collegaGriglie();

    const PrintJobDescriptor& d_;
    Variant libraries_ = Variant::nothing(), opzioni_ = Variant::nothing(), callback_ = Variant::nothing();
    Variant tr_ = Variant::nothing(), info_ = Variant::nothing(), vbaGest_ = Variant::nothing(), vba_ = Variant::nothing();
    bool i_blnCaricamento = false, i_blnPrimaAttivazione = false, i_blnLancioInCorso = false, tabShown_ = true;
    int32_t minWidth_ = 0, minHeight_ = 0, lastWidth_ = 0, lastHeight_ = 0;
    StatiStrumenti statiStrumenti_{};
    int32_t chiaveAnteprima_ = 0;
    std::string stampanteScelta_;
    std::unique_ptr<maintenance::ToolbarWrapper> cvActGest_;
};

// The member rows every print/processing form answers by late binding.
std::vector<MemberInfo> printJobMembers();
// The late-bound rows of the related programs' callbacks and the company-range lookups.
std::vector<MemberInfo> relatedProgramMembers();
// The late-bound table of a print/processing form: the form's rows, the
// template's, then `own` (an instance's rows, cleared of their numbers, which
// the table gives anew after the template's).
ClassInfo printJobTable(std::string className, Guid dispIid, std::vector<MemberInfo> own = {});

// Adds to `m`, in the order given, a method without arguments or result for
// each (name, step) that runs the step on the form.
template <class T>
void addSteps(Members<forms::Form>& m, std::initializer_list<std::pair<const char*, void (T::*)()>> steps) {
    for (const auto& [name, step] : steps) {
        void (T::*f)() = step;
        m.method(name, {}, VarType::Empty, [f](forms::Form& form, CallArgs&) {
            (static_cast<T&>(form).*f)();
            return Variant();
        });
    }
}

}  // namespace orv::printjob
