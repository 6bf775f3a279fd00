// The maintenance form framework: a form that shows, navigates, saves,
// deletes and restores the records of one table through its business
// correlation (ICorrelation), with the toolbar commands, the close guard, the
// report to its caller at unload, print, record XML, related programs, the
// telephone call, the On/Off state and the window settings of the registry.
// A maintenance form is a descriptor of data (maintenance_descriptor.h): its
// names, its fields and the module rules of its installation. Everything
// else is here, once. Messages and dialogs go through the answer source; the
// caller (IUserCallback) and the services are reached by late binding.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/maintenance/maintenance_descriptor.h"
#include "forms/maintenance/statusbar_wrapper.h"
#include "forms/maintenance/toolbar_wrapper.h"
#include "platform/ado/recordset.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/gest_stato.h"
#include "suite/interfaces/correlation.h"

namespace orv::maintenance {

// Save actions of the form.
inline constexpr int32_t kSalvaRilettura = 0x18EF;  // checks, write, re-read
inline constexpr int32_t kSalvaSenzaRilettura = 0x08EF;

// Message numbers the framework shows or reports.
namespace msg {
inline constexpr int32_t NonTrovato = static_cast<int32_t>(0x800413D5);
inline constexpr int32_t ChiudiNuovo = static_cast<int32_t>(0x80041444), ChiudiEsistente = static_cast<int32_t>(0x80041445);
inline constexpr int32_t SpostaNuovo = static_cast<int32_t>(0x8004142D), SpostaEsistente = static_cast<int32_t>(0x80041426);
inline constexpr int32_t RipristinaNuovo = static_cast<int32_t>(0x8004142F), RipristinaEsistente = static_cast<int32_t>(0x8004142B);
inline constexpr int32_t ConfermaCancella = static_cast<int32_t>(0x80041BD5);
inline constexpr int32_t ModificatoDaAltri = static_cast<int32_t>(0x800407D6);
inline constexpr int32_t NessunReport = static_cast<int32_t>(0x80041420);
inline constexpr int32_t MenuMancante = static_cast<int32_t>(0x800413BA);
inline constexpr int32_t NonProgramma = static_cast<int32_t>(0x800413FD);
inline constexpr int32_t ModuliNonAttivi = static_cast<int32_t>(0x800413B9);
inline constexpr int32_t NessunaStampa = static_cast<int32_t>(0x80041D62);
inline constexpr int32_t ErroreXml = static_cast<int32_t>(0x80041DB0), XmlAltroComponente = static_cast<int32_t>(0x80041DB1);
inline constexpr int32_t QueryNonDisponibile = static_cast<int32_t>(0x80041434);
}  // namespace msg

// The hourglass of one operation: pointer 11 while it lives.
struct Hourglass {
    forms::Form& form;
    int16_t before;
    explicit Hourglass(forms::Form& f) : form(f), before(f.mousePointer()) { f.setMousePointer(11); }
    ~Hourglass() { form.setMousePointer(before); }
};

class MaintenanceForm : public forms::Form {
public:
    explicit MaintenanceForm(const MaintenanceDescriptor& d);
    ~MaintenanceForm() override;
    const MaintenanceDescriptor& descriptor() const noexcept { return d_; }
    const ClassInfo& info() const override;

    // ---- Set-up (the entry class) ----------------------------------------------------
    void Inizializza(const std::string& subVoce, Variant& libraries, Variant& parametriUs, Variant& vbaGest,
                     Variant& binding);
    void PostLoad();
    bool VBAEnabled = false, AvvioNuovo = false;
    bool i_blnUserLoaded = false;
    int16_t i_iGrigliaCorrente = 0, i_iFormCorrente = 0;
    Variant i_vntBookmark, i_objUserCallBack = Variant::nothing();
    Variant CampoChiamante = Variant::nothing(), GrigliaChiamante = Variant::nothing();
    std::string GrigliaZoom;
    Variant ValoriChiave;
    Variant AbilitazioniProfiliUtenti() const { return rights_; }
    void setAbilitazioniProfiliUtenti(const Variant& rights);
    void setIndTipoElab(const std::string& v);
    void setNomeReport(const std::string& v);
    std::string IndTipoElab, NomeReport, WhereFissa;
    Variant ParametriReport = Variant::nothing(), ParametriUs = Variant::nothing();
    Ref<forms::clsGestStato> stato() const { return i_Stato; }
    const std::string& SubVoceGestione() const noexcept { return subVoce_; }
    const Variant& Libraries() const noexcept { return libraries_; }
    int32_t ProgQueryUtente = 0, CodQuery = 0;
    std::string DesParametriQuery;

    // ---- Record operations -------------------------------------------------------------
    bool Sincronizza(Variant& chiavi, Variant* errori, Variant* warning, bool bloccanti, Variant& bag);
    void SincronizzaZoom(Variant& recordsets, const Variant& chiavi, Variant& bag, bool impostaStato);
    void Ripristina();
    void VaiAPrimo();
    void VaiAUltimo();
    void VaiAPrecedente();
    void VaiASuccessivo();
    bool ControlloAttivoValido();
    bool Nuovo(Variant* errori, Variant* warning, bool bloccanti, Variant& bag);
    bool Salva(int32_t azione, bool refresh);
    void Cancella();
    void AbilitaCampiChiave(bool abilita);
    void ApplicaDefaultSY_DEFUTE_SUBVOCE();
    bool SalvaXML();
    bool CaricaXML();
    void Stampa();
    void AvviaVoip();
    void AggiornaStatoOnOff(const Ref<ado::Recordset>& rs, bool nuovo);
    bool statoOnOff() const noexcept { return onOff_; }
    void setStatoOnOff(bool on);

    // ---- Toolbar -------------------------------------------------------------------------
    // The toolbar wrapper, created by the set-up after the fields; 91 before (or when the fields failed).
    ToolbarWrapper& cvActGest() const;
    void toolClick(const Variant& tool);
    void ComandoMacro(std::string_view tool);
    void SalvaNuovo();
    void SalvaStampaNuovo();
    // The query chosen in the toolbar's combo "mnuQueryDisponibili" (its item data); 0 for none.
    int32_t codQueryToolbar = 0;

    // ---- Query builder and toolbar query combo -------------------------------------------
    void LanciaQueryBuilder();
    // The toolbar's save-query: the query chosen in the combo is kept in the
    // user's registry settings of the sub-item, and chosen again when the form opens.
    void SalvaQuery();
    void RipristinaQuery();
    void FineQueryBuilder() {}
    void LanciaQueryComboToolbar();
    void LanciaQueryComboToolbarPost(Variant& chiavi);
    void RicercaGestioneCorrelata(const Variant& edit);

    // ---- Document archive ------------------------------------------------------------------
    bool ArchiviazioneGestita();
    bool ArchiviazioneGestitaEAbilitata();
    void cvActGest_archiviazioneSelezionata(bool selezionata);
    void DocumentaleSfoglia();
    void DocumentaleGestioneAllegati();
    void DocumentaleApriLink();
    void DocumentaleDownload();
    void DocumentaleInfo();
    void DocumentaleErroriSospesi();

    void UsaUltimeImpostazioni(const Variant& tool);
    // ---- Help and the about box -----------------------------------------------------------------
    void Guida();
    void Sommario();
    void InformazioniSu();

    // ---- Callbacks (IUserCallback) and close --------------------------------------------
    void AbilChiamanteZoom(bool abilita);
    void StatoChiamanteZoom(int16_t operazione);
    void ChiusuraUser(int16_t indElab);
    void RitornaCampoChiamante(const Variant& edit, const Variant& recordsets, int32_t risultato);
    void RitornaAToolbarChiamante(const Variant& tool);
    bool GestioneCorrelataSalvata();
    Variant Sinc(const std::string& codice);
    void Lancia_Form_Unload(bool forza);
    void Ricerca_GestCorr_Da_Toolbar(const Variant& tool);
    void RicercaZoom(const Variant& recordsets, int32_t riga, const std::string& griglia);

    // ---- Window settings --------------------------------------------------------------------
    void SalvaPosizioneForm();
    void RipristinaPosizioneForm();
    static void ConverteBoolRegistry(std::string& testo);
    bool UsaUltimeImpoStampa = false, EseguitaAlmenoUnaStampa = false;

    // ---- State read by callers and tests ------------------------------------------------------
    int32_t i_intRisultatoF8 = 0;
    Variant i_avntWarning;
    bool i_blnGestioneCorrelataSalvata = false, i_blnCorrelataSincrona = false;
    Variant i_avntGestioniCorrelate;  // [column, row]
    Variant i_colGestCollAttive = Variant::nothing();
    Ref<ado::Recordset> i_rstCorrente;
    Variant recordArray() const { return i_arstRecord; }
    Variant i_objAvvioStampa = Variant::nothing(), i_objVoip = Variant::nothing();
    Variant i_objGestioneRichiamata = Variant::nothing(), i_objGestioneZoom = Variant::nothing();
    Variant i_objElabOpzioni = Variant::nothing(), schedule = Variant::nothing();
    Variant i_objObjectParam = Variant::nothing();
    Ref<forms::FieldWrapper> wrapper(std::string_view control) const;  // 5 when the form has no such field
    // The bound wrappers and their "TABLE.column" names, in field order.
    const std::vector<Ref<forms::FieldWrapper>>& bound() const noexcept { return bound_; }
    const std::vector<std::string>& boundNames() const noexcept { return boundNames_; }

protected:
    void Form_Initialize() override;
    forms::Geometry designSize_;  // the window's size at load: the fields' rows fit it
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;

    // The hooks of a form's own field layer: its field settings and dependencies
    // after the set-up (each reported and passed over when it fails), its load steps after the module tests, and the record
    // on show into its fields (by default the binding alone), which runs while
    // the state manager is loading.
    virtual void ImpostaCampi() {}
    virtual void ImpostaDipendenze() {}
    virtual void DopoModuli() {}
    virtual void CampiDaRecord() { BindControls(); }
    // The form's currency settings, which the save hands on (Nothing for a form without them).
    virtual Variant datiValuta() { return Variant::nothing(); }
    // The form's field wrappers, created by the set-up; by default the framework's creation alone.
    virtual void CreaClassiVisuali() { creaCampi({}); }
    // Creates the wrappers of the descriptor's fields in order, each by the
    // protocol of its kind, and calls `creato` with the field's position after
    // each; an error stops it there, the wrappers made so far kept.
    void creaCampi(const std::function<void(size_t, const Ref<forms::FieldWrapper>&)>& creato);
    // The toolbar wrapper's set-up for the sub-item: the state manager and the
    // container, the bitmap path, the related programs, the macro tools while
    // macros are on and the archive tools while the archive is offered.
    void ImpostaBarra(const Variant& contenitore);
    // What those hooks use of the framework; every by-reference call stores back into these.
    void BindControls();
    Variant service(std::string_view key) const;
    Variant& transazione() noexcept { return tr_; }
    Variant& infoSystem() noexcept { return info_; }
    Variant& librerie() noexcept { return libraries_; }
    Variant& validazione() noexcept { return validazione_; }
    Variant& bag();

private:
    using clsGestStatoRef = Ref<forms::clsGestStato>;
    void ImpostaForm();
    void RecordAControlli();
    bool SincronizzaRecord(Variant& chiavi, Variant* errori, Variant* warning, bool bloccanti, Variant& bag,
                           int32_t domanda, bool ripristino);
    void SincronizzaGestioniCollegate();
    void ImpostaVettoreValoriChiave(const Ref<ado::Recordset>& rs);
    void i_Stato_AbilitaDisabilitaGestioniCorrelate();
    void toggleOnOff();
    void toggleUltimeImpoStampa(const Variant& tool);
    void unloadChildren();
    std::vector<Variant> navigationArgs();
    void goToEnd(const char* move);
    void step(const char* move, const char* back, const char* zoomMove, void (MaintenanceForm::*end)());
    void closeStarted();
    // Document archive: a fresh archive object in the run options; whether the
    // archive is enabled and switched on with a generic archive object; the
    // filing after a save; the removal around a delete (prepare, then remove).
    void nuovoArchivio();
    bool archivioInUso();
    bool archivioAbilitato();
    void archiviaDopoSalva(Variant& recordsets);
    void preparaRimozioneArchivio();
    void rimuoviArchivio();
    void documentaleView(const char* member, const char* titolo, bool librariesFirst, bool librariesLast);
    Variant keyArray();
    // The arguments that a menu row gives a started program: report name,
    // fixed where clause, report parameters and user parameters.
    struct MenuArgs {
        std::string report, where;
        Variant parametriReport = Variant::nothing(), parametriUs = Variant::nothing();
    };
    MenuArgs menuArgs(const Ref<ado::Recordset>& row);
    // The macro descriptor of a program the form starts (its ProgID): a new
    // one of the form's own descriptor's class when macros may run, Nothing
    // otherwise; no value when the macro activator refuses it.
    std::optional<Variant> descrittoreChiamato(const std::string& progId);

    // Services.
    // The message service's text of a number; the framework's own text without the service.
    std::string messageText(int32_t numero);
    int32_t ask(int32_t numero, int32_t buttons, const std::string& extra = {});
    void show(int32_t numero, const std::string& extra = {});
    void report(const ComError& e, std::string_view procedure);
    void showErrors(Variant& errori, const std::string& titolo = {});  // under the caption without a title
    void markFields(const Variant& errori);
    bool errorsIn(const Variant& list) const;
    bool moduleActive(std::string_view modules);
    Variant menuQuery(const std::string& sql, std::vector<Variant> values);
    bool fire(std::string_view event, std::vector<Variant>& args);
    void notifyCaller(std::string_view member, std::vector<Variant> args);
    // The form as IUserCallback, for a program it starts.
    Variant caller();
    std::string appKey();
    std::string section() const;
    Variant tables();
    Variant keyNames();

    const MaintenanceDescriptor& d_;
    std::string subVoce_;
    Variant libraries_ = Variant::nothing(), parametri_ = Variant::nothing();
    Variant tr_ = Variant::nothing(), info_ = Variant::nothing(), binding_ = Variant::nothing(), vbaGest_ = Variant::nothing();
    Variant validazione_ = Variant::nothing(), rights_ = Variant::nothing(), snapshot_ = Variant::nothing();
    clsGestStatoRef i_Stato;
    std::unique_ptr<ToolbarWrapper> cvActGest_;
    Ref<StatusBarWrapper> cvstaBarraStato_;
    Ref<ICorrelation> i_objCorrelazione;
    Variant i_arstRecord;
    std::vector<Ref<forms::FieldWrapper>> wrappers_, bound_;
    std::vector<std::string> boundNames_;
    bool i_blnPrimaAttivazione = false, i_blnChiusuraRifiutata = false, i_blnListaErroriInCorso = false;
    bool ModificatoSuInserimento = false, resized_ = false, shownOnce_ = false, onOff_ = false;
    bool i_blnArchiviazioneAutomatica = false;
    int32_t i_lngLarghezzaMin = 0, i_lngAltezzaMin = 0;
    int16_t i_intCopie = 0;
};

// The member rows every maintenance form answers by late binding (the form's
// own, IUserCallback's and ISinc's), after the rows of every form.
std::vector<MemberInfo> maintenanceMembers();

}  // namespace orv::maintenance
