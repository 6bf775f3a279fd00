// The document archive of the maintenance form: whether it is offered, the
// user's switch, choosing and filing a document for the record shown, the five
// archive views, the filing after a save and the removal of the record's
// entries around a delete. The archive itself is the application utilities'
// and the client framework's (reached through Libraries); the form keeps the
// switch and the archive object in its run options.
#include "forms/common/late_binding.h"
#include "forms/maintenance/maintenance_form.h"
#include "forms/maintenance/toolbar_wrapper.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/toolbar.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

constexpr const char* kGeneric = "GenericArchive";

bool holdsDocument(const Variant& archivio) {
    return archivio.holdsObject() && CLng(getProperty(getProperty(archivio, "Documento"), "Conta")) > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Offer and switch

bool MaintenanceForm::archivioAbilitato() {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (!util.holdsObject()) return false;
    std::vector<Variant> args{info_};
    return CBool(call(util, "ArchivioAbilitato", args));
}

bool MaintenanceForm::ArchiviazioneGestita() {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (!util.holdsObject()) return false;
    Variant automatica(i_blnArchiviazioneAutomatica), flag(true);
    std::vector<Variant> args{byRef(tr_), info_, service("ORVSystem_clsElabSystem"), Variant(subVoce_), byRef(automatica), byRef(flag)};
    const bool gestita = CBool(call(util, "ArchiviazioneGestita", args));
    i_blnArchiviazioneAutomatica = CBool(automatica);
    return gestita;
}

bool MaintenanceForm::ArchiviazioneGestitaEAbilitata() {
    const bool abilitato = archivioAbilitato();
    const bool gestita = ArchiviazioneGestita();  // read in every case: it refreshes the automatic setting
    return abilitato && gestita;
}

void MaintenanceForm::nuovoArchivio() {
    if (!i_objElabOpzioni.holdsObject()) return;
    Variant archivio(CreateObject("ORVSystem.clsGenericArchive"));
    letProperty(archivio, "ArchiviazioneAutomatica", Variant(i_blnArchiviazioneAutomatica));
    setProperty(i_objElabOpzioni, "OggettoGenericElab", archivio);
}

bool MaintenanceForm::archivioInUso() {
    if (!archivioAbilitato() || !CBool(optional(i_objElabOpzioni, "UsaGenericElab", Variant(false)))) return false;
    const Variant archivio = optional(i_objElabOpzioni, "OggettoGenericElab", Variant::nothing());
    return archivio.holdsObject() && CStr(getProperty(archivio, "TipoArchivio")) == kGeneric;
}

void MaintenanceForm::cvActGest_archiviazioneSelezionata(bool selezionata) {
    i_Stato->archiviazioneInGestione = false;
    letProperty(i_objElabOpzioni, "UsaGenericElab", Variant(selezionata));
    i_Stato->archiviazioneSelezionata = selezionata;
    i_Stato->archiviazioneAbilitata = selezionata && archivioAbilitato();
    Tool& sfoglia = control<Toolbar>("actGestione").tool(kBandaStandard, "mnuDocumentaleSfoglia");
    if (sfoglia.visible) sfoglia.enabled = selezionata;
    i_Stato->archiviazioneInGestione = false;
}

Variant MaintenanceForm::keyArray() {
    const Variant k = keyNames();
    if (k.isArray()) return k;
    const auto names = pieces(vb::textOf(k), ",");
    SafeArray a(0, static_cast<int32_t>(names.size()) - 1);
    for (size_t i = 0; i < names.size(); ++i) a.set(static_cast<int32_t>(i), Variant(Trim(names[i])));
    return Variant(std::move(a));
}

// ---------------------------------------------------------------------------------------------
// Choosing and filing a document

void MaintenanceForm::DocumentaleSfoglia() {
    const bool nuovo = i_Stato->isNew();
    if (!optional(i_objElabOpzioni, "OggettoGenericElab", Variant::nothing()).holdsObject()) nuovoArchivio();
    Variant app = service("ORVClientApp_clsClientApp");
    std::vector<Variant> dialog{byRef(libraries_), byRef(i_objElabOpzioni)};
    if (!CBool(call(app, "SceltaDocumento", dialog))) return;
    if (nuovo) return;  // a new record's document waits for the save
    Variant archivio = getProperty(i_objElabOpzioni, "OggettoGenericElab");
    if (!holdsDocument(archivio)) return;
    const bool generico = CStr(getProperty(archivio, "TipoArchivio")) == kGeneric;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (generico) {
        Variant recordsets = i_arstRecord.deref(), keys = keyArray();
        std::vector<Variant> fill{byRef(i_objElabOpzioni), byRef(tr_), info_, byRef(recordsets), byRef(keys)};
        call(util, "ValorizzaDocumentoArchivio", fill);
    }
    Variant errori;
    {
        Hourglass h(*this);
        std::vector<Variant> file{byRef(i_objElabOpzioni), byRef(tr_), byRef(info_), byRef(errori), Variant(true)};
        call(util, "ArchiviaDocumento", file);
    }
    if (errorsIn(errori)) {
        showErrors(errori);  // the chosen document stays, to be filed again
        return;
    }
    call(archivio, "PulisciDocumento");
    if (!generico) return;
    nuovoArchivio();
    // Filing a document changes nothing of the record: pending changes stay pending.
    if (i_Stato->Stato() != stato::EsistenteModificato) i_Stato->setStato(stato::Esistente);
}

void MaintenanceForm::archiviaDopoSalva(Variant& recordsets) {
    if (!archivioAbilitato() || !CBool(optional(i_objElabOpzioni, "UsaGenericElab", Variant(false)))) return;
    if (!holdsDocument(optional(i_objElabOpzioni, "OggettoGenericElab", Variant::nothing())) && !i_blnArchiviazioneAutomatica) return;
    if (!optional(i_objElabOpzioni, "OggettoGenericElab", Variant::nothing()).holdsObject()) nuovoArchivio();
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), keys = keyArray(), errori;
    std::vector<Variant> fill{byRef(i_objElabOpzioni), byRef(tr_), info_, byRef(recordsets), byRef(keys)};
    call(util, "ValorizzaDocumentoArchivio", fill);
    std::vector<Variant> file{byRef(i_objElabOpzioni), byRef(tr_), byRef(info_), byRef(errori), Variant(true)};
    call(util, "ArchiviaDocumento", file);
    if (errorsIn(errori)) showErrors(errori);  // the record is saved all the same
    nuovoArchivio();
}

// ---------------------------------------------------------------------------------------------
// Removal around a delete: prepared while the record is there, done once it is gone.

void MaintenanceForm::preparaRimozioneArchivio() {
    if (!archivioInUso()) return;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), keys = keyArray();
    std::vector<Variant> args{byRef(i_objElabOpzioni), byRef(tr_), info_, byRef(i_arstRecord), byRef(keys)};
    call(util, "PreparaRimozioneArchivio", args);
}

void MaintenanceForm::rimuoviArchivio() {
    if (!archivioInUso()) return;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), errori;
    std::vector<Variant> args{byRef(tr_), info_, byRef(i_objElabOpzioni), byRef(errori), Variant(true)};
    call(util, "RimuoviArchivio", args);
    // Entries left behind by a failed removal are reported, not ignored.
    if (errorsIn(errori)) showErrors(errori);
}

// ---------------------------------------------------------------------------------------------
// The five views: one gate, the same arguments, one outside call each.

void MaintenanceForm::documentaleView(const char* member, const char* titolo, bool librariesFirst, bool librariesLast) {
    if (!archivioAbilitato() || !CBool(optional(i_objElabOpzioni, "UsaGenericElab", Variant(false)))) return;
    Variant recordsets = i_arstRecord.deref(), keys = keyArray(), errori;
    std::vector<Variant> args;
    if (librariesFirst) args.push_back(byRef(libraries_));
    for (Variant* v : {&i_objElabOpzioni, &tr_}) args.push_back(byRef(*v));
    args.push_back(info_);
    for (Variant* v : {&recordsets, &keys, &errori}) args.push_back(byRef(*v));
    if (librariesLast) args.push_back(byRef(libraries_));
    const bool utility = std::string_view(member) == "ApriLinkDocumento";
    call(service(utility ? "ORVUtilitaAppMTS_clsUtilitaAppMTS" : "ORVClientApp_clsClientApp"), member, args);
    if (errorsIn(errori)) showErrors(errori, titolo);
}

void MaintenanceForm::DocumentaleGestioneAllegati() {
    documentaleView("DocumentaleGestioneAllegati", "Errore EseguiDocumentaleGestioneAllegati", false, true);
}
void MaintenanceForm::DocumentaleApriLink() { documentaleView("ApriLinkDocumento", "Apertura URL Documento", false, false); }
void MaintenanceForm::DocumentaleDownload() { documentaleView("DocumentaleDownload", "DownLoad", false, true); }
void MaintenanceForm::DocumentaleInfo() { documentaleView("DocumentaleInfo", "Info Documentale", false, false); }
void MaintenanceForm::DocumentaleErroriSospesi() {
    documentaleView("DocumentaleErroriSospesi", "Documenti in attesa di archiviazione", true, false);
}

}  // namespace orv::maintenance
