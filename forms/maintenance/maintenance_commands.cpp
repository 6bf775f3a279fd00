// The commands of the maintenance form: the toolbar dispatcher and its
// combined commands, print, record XML, the telephone call and the On/Off
// state, the related programs, the callbacks of IUserCallback and ISinc, and
// the window settings of the registry.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "forms/maintenance/error_array.h"
#include "forms/maintenance/toolbar_wrapper.h"
#include "forms/common/late_binding.h"
#include "forms/maintenance/maintenance_form.h"
#include "platform/ado/filter_literal.h"
#include "platform/com/class_registry.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

using VT = orv::VarType;
// Each enable call on a related program's tool names this band, so one name has to stay valid for
// all of them.
constexpr std::string_view kCorrelati = kBandaCorrelati;
// CaricaXML asks for one byte more than this. A file of exactly 4 MiB still runs into its end and
// is accepted, while one byte more fills the buffer without reaching the end and is refused.
constexpr std::streamsize kXmlLimit = 4 * 1024 * 1024;  // a record file is a few kilobytes

// The toolbar's commands by exact tool name, case included.
struct Command {
    // The views point at string literals, so they stay valid for the life of the program.
    std::string_view tool;
    // A plain function pointer: the lambdas of the table may not capture anything and reach the
    // form only through their first argument.
    void (*run)(MaintenanceForm&, const Variant& tool);
};
// An entry with this handler still counts as found, so the dispatcher does not go on to try the
// name as a layout, an export or a related program.
void nothing(MaintenanceForm&, const Variant&) {}
// The error is thrown rather than shown here; toolClick catches it and lists it like the error of
// any other command.
void noGrid(MaintenanceForm&, const Variant&) { throw vbError(vberr::ObjectVariableNotSet, "la finestra non ha una griglia di dettaglio"); }
// Searched from the top for an equal name. A new command needs only a row here, unless its work
// depends on the tool itself, which is passed as the second argument.
const Command kCommands[] = {
    {"mnuPrecedente", [](MaintenanceForm& f, const Variant&) { f.VaiAPrecedente(); }},
    {"mnuSuccessivo", [](MaintenanceForm& f, const Variant&) { f.VaiASuccessivo(); }},
    {"mnuSalva",
     [](MaintenanceForm& f, const Variant&) {
         // The state object decides whether saving is allowed. This save reads the record again
         // afterwards, while the combined commands save without it because they move on to a new
         // record.
         if (f.stato()->OperazioneConsentita(operazione::Salva)) f.Salva(kSalvaRilettura, true);
     }},
    {"mnuNuovo",
     [](MaintenanceForm& f, const Variant&) {
         // In zoom the permission is not asked; outside zoom a refusal ends the command without a
         // message.
         if (!f.stato()->zoom && !f.stato()->OperazioneConsentita(operazione::Nuovo)) return;
         // The key of the record on screen is dropped before Nuovo runs, so that the new record
         // does not start with it.
         if (f.ValoriChiave.isArray()) f.ValoriChiave = Variant();
         Variant errori, warning, none = Variant::nothing();
         f.Nuovo(&errori, &warning, false, none);
     }},
    {"mnuElimina",
     [](MaintenanceForm& f, const Variant&) {
         // As for a new record, zoom goes ahead without asking the state object.
         if (f.stato()->zoom || f.stato()->OperazioneConsentita(operazione::Cancella)) f.Cancella();
     }},
    {"mnuVaiAUltimo", [](MaintenanceForm& f, const Variant&) { f.VaiAUltimo(); }},
    {"mnuVaiAPrimo", [](MaintenanceForm& f, const Variant&) { f.VaiAPrimo(); }},
    {"mnuGuidaInLinea", [](MaintenanceForm& f, const Variant&) { f.Guida(); }},
    {"mnuGuidaRapida", nothing},
    {"mnuRitornaChiudi", [](MaintenanceForm& f, const Variant&) { f.Unload(); }},
    {"mnuStampaENuovo", [](MaintenanceForm& f, const Variant&) { f.SalvaStampaNuovo(); }},
    {"mnuStampa",
     [](MaintenanceForm& f, const Variant&) {
         // The operation is reported to the state before the print starts. Its counterpart is
         // FineElaborazione, reported by ChiusuraUser when the run ends or by Stampa when it
         // fails.
         if (!f.stato()->OperazioneConsentita(operazione::Stampa)) return;
         Variant done(true);
         f.stato()->OperazioneEseguita(operazione::Stampa, done);
         f.Stampa();
     }},
    {"mnuSalvaENuovo", [](MaintenanceForm& f, const Variant&) { f.SalvaNuovo(); }},
    {"mnuDownload", [](MaintenanceForm& f, const Variant&) { f.DocumentaleDownload(); }},
    {"mnuDocumentaleInfo", [](MaintenanceForm& f, const Variant&) { f.DocumentaleInfo(); }},
    {"mnuDocumentaleErrSosp", [](MaintenanceForm& f, const Variant&) { f.DocumentaleErroriSospesi(); }},
    {"mnuDocumentaleLink", [](MaintenanceForm& f, const Variant&) { f.DocumentaleApriLink(); }},
    {"mnuDocumentaleGest", [](MaintenanceForm& f, const Variant&) { f.DocumentaleGestioneAllegati(); }},
    {"mnuSalvaXML", [](MaintenanceForm& f, const Variant&) { f.SalvaXML(); }},
    {"mnuCaricaXML", [](MaintenanceForm& f, const Variant&) { f.CaricaXML(); }},
    {"mnuRipristina", [](MaintenanceForm& f, const Variant&) { f.Ripristina(); }},
    {"mnu_VBA_MACRO", [](MaintenanceForm& f, const Variant&) { f.ComandoMacro("mnu_VBA_MACRO"); }},
    {"mnu_VBA_DEBUG", [](MaintenanceForm& f, const Variant&) { f.ComandoMacro("mnu_VBA_DEBUG"); }},
    {"mnuVBA_IDE", [](MaintenanceForm& f, const Variant&) { f.ComandoMacro("mnuVBA_IDE"); }},
    {"mnuCopia", nothing},
    {"mnuIncolla", nothing},
    {"mnuChiudi", [](MaintenanceForm& f, const Variant&) { f.Unload(); }},
    {"mnuDuplica", nothing}, {"mnuSalvaModello", nothing}, {"mnuImpostaPagina", nothing}, {"mnuAnteprimaStampa", nothing},
    {"mnuTrova", nothing}, {"mnuTrovaSuccessivo", nothing}, {"mnuAnnulla", nothing}, {"mnuNuovoDaModello", nothing},
    {"mnuProdotti", nothing}, {"mnuSupportoTecnico", nothing}, {"mnuAggiornamento", nothing}, {"mnuHomePage", nothing},
    {"mnuHomeOrv", nothing}, {"mnuSommario", [](MaintenanceForm& f, const Variant&) { f.Sommario(); }},
    {"miHAbout", [](MaintenanceForm& f, const Variant&) { f.InformazioniSu(); }}, {"mnuQueryDisponibili", nothing},
    {"mnuSalvaQuery", [](MaintenanceForm& f, const Variant&) { f.SalvaQuery(); }},
    {"mnuEseguiQuery", [](MaintenanceForm& f, const Variant&) { f.LanciaQueryComboToolbar(); }},
    {"mnuLanciaQueryBuilder", [](MaintenanceForm& f, const Variant&) { f.LanciaQueryBuilder(); }},
    {"mnuQueryLabel", nothing}, {"mnuQueryDetail", nothing}, {"mnuSalvaQueryDetail", nothing}, {"mnuEseguiQueryDetail", nothing},
    {"mnuNuovaQuery", nothing}, {"mnuModificaQuery", nothing}, {"mnuCollegaQuery", nothing}, {"mnuEliminaQuery", nothing},
    {"mnuEliminaCollegamento", nothing}, {"mnuColonneObbligatorie", nothing},
    // The grid commands: the form has no detail grid.
    {"mnuInserisciRiga", noGrid}, {"mnuInserisciRigaMezzo", noGrid}, {"mnuEliminaRiga", noGrid},
    {"mnuTrovaGriglia", nothing}, {"mnuSalvaLayout", nothing}, {"mnuEliminaPersonale", nothing},
    {"mnuUsaUltimeImpoStampa", [](MaintenanceForm& f, const Variant& tool) { f.UsaUltimeImpostazioni(tool); }},
    {"mnuDocumentaleSfoglia", [](MaintenanceForm& f, const Variant&) { f.DocumentaleSfoglia(); }},
    {"mnuVoip", [](MaintenanceForm& f, const Variant&) { f.AvviaVoip(); }},
    {"mnuOnOff",
     [](MaintenanceForm& f, const Variant&) {
         // The caption names the state the record has after the click. With the state on, the tool
         // changes to "Off" and the flag becomes false; the old value is read once, so the text
         // and the flag cannot disagree.
         Tool& t = f.control<Toolbar>("actGestione").tool(kBandaStandard, "mnuOnOff");
         const bool on = f.statoOnOff();
         t.caption = on ? "Off" : "On";
         t.toolTipText = on ? "Lo stato è Off" : "Lo stato è On";
         f.setStatoOnOff(!on);
         // Only the two unchanged states move to their changed counterpart. A record that is
         // already modified keeps its state, and the modified flag is set in either case.
         if (f.stato()->Stato() == stato::Esistente) f.stato()->setStato(stato::EsistenteModificato);
         else if (f.stato()->Stato() == stato::Nuovo) f.stato()->setStato(stato::NuovoModificato);
         f.stato()->setModificato(true);
     }},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Toolbar

void MaintenanceForm::toolClick(const Variant& tool) {
    // The field being edited is checked first, because a toolbar click need not take the focus
    // from it. An invalid field stops the command before any macro event fires.
    if (!ControlloAttivoValido()) return;
    const std::string name = CStr(getProperty(tool, "Name"));
    try {
        // The flag is handed to the macro by reference: setting it to true skips the command. The
        // name goes by value, so a macro cannot redirect the click to another tool.
        Variant cancel(false), nome(name);
        std::vector<Variant> pre{nome, byRef(cancel)};
        fire("VBAActGestioneToolClickPre", pre);
        if (!CBool(cancel)) {
            const auto* c = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& k) { return k.tool == name; });
            // The order of the tests matters. The table comes first, then the layout tools, then
            // the grid export, and only a name none of them took is tried as a related program by
            // its "Cor" prefix. A name that fits nowhere does nothing.
            if (c != std::end(kCommands))
                c->run(*this, tool);
            else if (std::any_of(std::begin(kLayoutTools), std::end(kLayoutTools), [&](const LayoutTool& t) { return t.tool == name; }))
                noGrid(*this, tool);  // the layouts are the detail grid's
            else if (exportGrid(service("ORVClientApp_clsClientApp"), name, Variant::nothing())) {
                // the client framework had the form's (empty) detail grid
            } else if (name.starts_with("Cor"))
                Ricerca_GestCorr_Da_Toolbar(tool);
        }
        // The closing event fires after a cancelled command too, but not after one that threw,
        // since the exception leaves the block before this point.
        std::vector<Variant> post{nome};
        fire("VBAActGestioneToolClickPost", post);
    } catch (const ComError& e) {
        Variant errori;
        // The program's own text for the error number is preferred; the description carried by the
        // error is used only when there is none.
        std::string testo = messageText(e.number());
        if (testo.empty()) testo = e.description();
        append(errori, {e.number(), testo, std::string(d_.component), ""});
        showErrors(errori);
    }
}

// Stores the flag only. The caller brings the tool's caption and the record's state into line, as
// the mnuOnOff command does.
void MaintenanceForm::setStatoOnOff(bool on) { onOff_ = on; }

void MaintenanceForm::SalvaNuovo() {
    const int16_t s = i_Stato->Stato();
    const bool nuovo = s == stato::Nuovo || s == stato::NuovoModificato;
    // The right to insert is needed in both cases, because the command ends on a new record. The
    // right to modify is needed as well unless the record being saved is itself new: with
    // insertion alone, a stored record is refused and a new one is accepted.
    if (!((i_Stato->right("Modifica") && i_Stato->right("Inserimento")) || (i_Stato->right("Inserimento") && nuovo))) return;
    // A failed save stops here, so the form keeps the record and its changes.
    if (!Salva(kSalvaSenzaRilettura, false)) return;
    // Cleared only after the save succeeded; until then the key still belongs to the record on
    // screen.
    if (ValoriChiave.isArray()) ValoriChiave = Variant();
    Variant none = Variant::nothing();
    Nuovo(nullptr, nullptr, true, none);
}

void MaintenanceForm::SalvaStampaNuovo() {
    // Without permission to save, or when the save fails, neither the print nor the new record
    // follows.
    if (!i_Stato->OperazioneConsentita(operazione::Salva) || !Salva(kSalvaSenzaRilettura, false)) return;
    // A refused print only skips the print; the new record is still opened. The print has to come
    // before Nuovo because Stampa takes its filter from the current record.
    if (i_Stato->OperazioneConsentita(operazione::Stampa)) {
        Variant done(true);
        i_Stato->OperazioneEseguita(operazione::Stampa, done);
        // Stampa handles its own ComError failures, so a print that fails does not keep the form
        // from going on to the new record.
        Stampa();
    }
    if (ValoriChiave.isArray()) ValoriChiave = Variant();
    Variant none = Variant::nothing();
    Nuovo(nullptr, nullptr, true, none);
}

// ---------------------------------------------------------------------------------------------
// Print

void MaintenanceForm::Stampa() {
    try {
        // The launcher is created at the first print and kept for the later ones.
        if (!i_objAvvioStampa.holdsObject()) i_objAvvioStampa = Variant(CreateObject("ORVAvvioStampaElab.clsAvvioStampaElab"));
        if (Trim(NomeReport).empty()) {
            show(msg::NessunReport);
            return;
        }
        // The record's key as a quoted literal, every apostrophe doubled.
        const Variant k = keyNames();
        // Only the first key column goes into the filter. The names come either as an array, where
        // the lower bound is taken, or as a comma list, where "A, B" gives "A".
        std::string chiave;
        if (k.isArray() && k.asArray().allocated()) chiave = CStr(k.asArray().at(k.asArray().lbound()));
        else chiave = Trim(pieces(vb::textOf(k), ",").front());
        // The value comes from the first recordset of the record, so a form without a loaded
        // record cannot print.
        Ref<ado::Recordset> rs = first(i_arstRecord);
        if (!rs) throw vbError(vberr::ObjectVariableNotSet, "nessun record da stampare");
        std::string filtro = chiave + " = " + ado::filterLiteral(vb::fixedTextOf(rs->Fields(Variant(chiave)).Value()));
        // The queries are found in two steps: the sub-item gives its menu entry, and that entry is
        // the key of the first query table.
        auto menu = menuQuery("SELECT cod_voce FROM SY_SUBVOCE WHERE cod_subvoce = ?", {Variant(subVoce_)}).asObject<ado::Recordset>();
        if (!menu || menu->Eof()) throw ComError(msg::MenuMancante, "SY_SUBVOCE", std::string(d_.component));
        const std::string voce = vb::textOf(menu->Fields(Variant("cod_voce")).Value());
        // This table is asked first and wins when it has a row. The fallback below is keyed by the
        // sub-item instead of the menu entry, and its alias gives both results the same column
        // names.
        auto q = menuQuery("SELECT cdn_query, des_queryute FROM SY_QUERY_UTEAZI WHERE cod_voce = ?", {Variant(voce)}).asObject<ado::Recordset>();
        if (!q || q->Bof() || q->Eof()) {
            q = menuQuery("SELECT cdn_query, des_query AS des_queryute FROM SY_QUERY_VOCE WHERE cod_subvoce = ?", {Variant(subVoce_)})
                    .asObject<ado::Recordset>();
            if (!q || q->Eof()) throw ComError(msg::MenuMancante, "SY_QUERY_VOCE", std::string(d_.component));
        }
        const int32_t cdnQuery = CLng(q->Fields(Variant("cdn_query")).Value());
        // The caption serves as the description of the run and is cut to 40 characters; a shorter
        // one is taken whole.
        const std::string descrizione = Left(caption(), 40);
        // The formatting service is optional: without it the helper below returns the text
        // unchanged. With it, the text is passed by reference and the result of the call is used.
        Variant fmt = service("ORVFormattazioni_clsFormattazioni");
        auto format = [&](std::string t) {
            if (!fmt.holdsObject()) return t;
            Variant v(t);
            std::vector<Variant> args{byRef(v), Variant(int16_t{0})};
            return CStr(call(fmt, "FormattazioneStatica", args));
        };
        filtro = format(filtro);
        Variant cancel(false);
        // The print of a record has no report or user parameters of its own: two empty collections.
        Variant parametriReport(CreateObject("ORVClientApp.clsCollection")), parametriUs(CreateObject("ORVClientApp.clsCollection"));
        // The cancel flag must stay the last argument, because it is removed from this same list
        // before the closing event. The filter goes by value, so a macro can stop the print but
        // not change what is selected.
        std::vector<Variant> pre{caller(), Variant(subVoce_), Variant(IndTipoElab), Variant(descrizione), Variant(cdnQuery),
                                 Variant(NomeReport), Variant("P"), Variant(filtro), parametriReport, Variant(i_intCopie),
                                 parametriUs, byRef(libraries_), byRef(cancel)};
        fire("VBAStampaPre", pre);
        if (!CBool(cancel)) {
            // The run options of this print: its query, report and copies, and no run yet.
            letProperty(i_objElabOpzioni, "DesQueryUte", Variant(descrizione));
            letProperty(i_objElabOpzioni, "NomeReport", Variant(NomeReport));
            letProperty(i_objElabOpzioni, "NumeroCopie", Variant(int32_t{i_intCopie}));
            // ChiusuraUser reads this number when the print closes. If it is still 0, no run took
            // place and the last print settings do not become available.
            letProperty(i_objElabOpzioni, "IdElaborazione", Variant(int32_t{0}));
            // 11 is the hourglass and 1 the arrow. The refusal below, the normal end and the error
            // handler each set the arrow again, and a new way out has to do the same.
            setMousePointer(11);
            // With macros the launcher gets a descriptor of its own, which the
            // activator must admit; refused, nothing is printed.
            std::optional<Variant> descrittore = descrittoreChiamato("ORVAvvioStampaElab.clsAvvioStampaElab");
            if (!descrittore) {
                setMousePointer(1);
                return;
            }
            Variant formatted(format(filtro)), indElab(true), flag(false);
            // The run options and the schedule go by reference: they are the form's own members,
            // and SalvaPosizioneForm later stores their content as XML.
            std::vector<Variant> args{caller(), Variant(cdnQuery), Variant("P"), formatted, parametriReport, parametriUs,
                                      byRef(libraries_), byRef(i_objElabOpzioni), flag, *descrittore, byRef(indElab),
                                      byRef(schedule), Variant(UsaUltimeImpoStampa), Variant(""), Variant(int32_t{0}), Variant(int32_t{0})};
            call(i_objAvvioStampa, "Avvia", args);
            setMousePointer(1);
        }
        // The closing event gets the arguments of the opening one without the cancel flag. It also
        // fires when the macro cancelled the print, but not when the descriptor was refused, since
        // that path returns earlier.
        pre.pop_back();
        fire("VBAStampaPost", pre);
    } catch (const ComError& e) {
        setEnabled(true);
        setMousePointer(1);
        report(e, "Stampa");
        // The commands report the print to the state before calling this method. A failed run is
        // closed here, so that the state does not go on waiting for its end.
        Variant done(true);
        i_Stato->OperazioneEseguita(operazione::FineElaborazione, done);
    }
}

// ---------------------------------------------------------------------------------------------
// Record XML: a bag of three entries, the record as its rowset text.

bool MaintenanceForm::SalvaXML() {
    try {
        Variant app = service("ORVClientApp_clsClientApp");
        std::vector<Variant> choose{byRef(info_), Variant(hWnd()), Variant(caption())};
        const std::string path = vb::textOf(call(app, "ScegliFileDaSalvare", choose));
        // An empty path means that no file was chosen: nothing is written and no message appears.
        if (path.empty()) return false;
        // Thrown inside the try, so the user sees the general XML message and the method returns
        // false.
        if (!i_rstCorrente) throw vbError(vberr::ObjectVariableNotSet, "nessun record da scrivere");
        Variant b(CreateObject("ORVObjectParam.clsParametriManager"));
        // The names given here are the ones CaricaXML looks up, so a renamed entry makes files
        // written earlier unreadable.
        auto add = [&](const char* name, Variant value, int32_t tipo, const char* descrizione) {
            std::vector<Variant> args{Variant(name), std::move(value), Variant(tipo), Variant(descrizione), Variant(int32_t{3})};
            call(b, "Aggiungi", args);
        };
        // CaricaXML compares this entry with its own component and refuses a file that names
        // another one.
        add("NomeComponente", Variant(std::string(d_.component)), 0, "Nome del componente");
        add("Subvoce", Variant(subVoce_), 0, "Nome della subvoce");
        // Zero is the ADO option to marshal all rows, and the filter is removed for the same
        // reason: the text has to hold every row, not only changed or filtered ones. Both settings
        // stay on the recordset after the save.
        i_rstCorrente->setMarshalOptions(0);
        i_rstCorrente->setFilter(ado::adFilterNone);
        // The record's entry is "M" followed by the table name, so a table T is stored under "MT".
        // CaricaXML builds the same name.
        const std::string entry = "M" + std::string(d_.table);
        add(entry.c_str(), Variant(i_rstCorrente->saveXml()), 4, entry.c_str());
        // An existing file is replaced. Binary mode writes the text and its closing line break as
        // they are, without translating them.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << CStr(getProperty(b, "XmlParametri")) << "\r\n";
        // This one test covers opening and writing, because a stream that failed to open refuses
        // the output as well.
        if (!out) throw ComError(msg::ErroreXml, "impossibile scrivere " + path, std::string(d_.component));
        return true;
    } catch (const ComError&) {
        show(msg::ErroreXml);
        return false;
    }
}

bool MaintenanceForm::CaricaXML() {
    try {
        const int16_t s = i_Stato->Stato();
        // The question is asked only for a changed record outside zoom. The two unchanged states
        // have nothing to lose and go straight to the choice of the file.
        if (s != stato::Esistente && s != stato::Nuovo && i_Stato->Modificato() && !i_Stato->zoom) {
            const int32_t domanda = s == stato::NuovoModificato ? msg::SpostaNuovo : msg::SpostaEsistente;
            // Any answer other than yes goes on with the load and gives up the changes. Yes has to
            // lead to a completed save, otherwise the load is abandoned.
            if (ask(domanda, mb::YesNo | mb::Question) == mb::Yes) {
                if (!ControlloAttivoValido()) return false;
                // Yes to saving a record that may not be saved keeps it: the load would drop its changes.
                if (!i_Stato->OperazioneConsentita(operazione::Salva) || !Salva(kSalvaRilettura, false)) return false;
            }
        }
        Variant app = service("ORVClientApp_clsClientApp");
        std::vector<Variant> choose{byRef(info_), Variant(hWnd()), Variant(caption())};
        const std::string path = vb::textOf(call(app, "ScegliFileDaAprire", choose));
        if (path.empty()) return false;
        std::ifstream in(path, std::ios::binary);
        std::string content(kXmlLimit + 1, '\0');
        in.read(content.data(), kXmlLimit + 1);
        content.resize(static_cast<size_t>(in.gcount()));
        // Three cases end here: a file that could not be opened, where the end was never reached;
        // an empty one, where it was reached without content; and one longer than the limit, where
        // the buffer was full first.
        if (!in.eof() || content.empty()) throw ComError(msg::ErroreXml, "il file non contiene un record: " + path, std::string(d_.component));
        Variant b(CreateObject("ORVObjectParam.clsParametriManager"));
        std::vector<Variant> load{Variant(content)};
        call(b, "ImpostaDaXml", load);
        // The entries are tested before they are read, so that a missing one leads to a message of
        // this method instead of an error from the bag.
        auto has = [&](const std::string& k) {
            std::vector<Variant> args{Variant(k)};
            return CBool(call(b, "Esiste", args));
        };
        auto value = [&](const std::string& k) {
            std::vector<Variant> args{Variant(k)};
            return call(b, "Valore", args);
        };
        // A file that carries no component name passes this test; only a different name is
        // refused.
        if (has("NomeComponente") && vb::textOf(value("NomeComponente")) != d_.component)
            throw ComError(msg::XmlAltroComponente, "il file appartiene a " + vb::textOf(value("NomeComponente")), std::string(d_.component));
        Variant errori, warning;
        // The loaded values need a record to go into, so a new one is requested first and the
        // file's fields are copied over it.
        Variant array = i_objCorrelazione->Nuovo(tr_, info_, errori, warning, true, bag(), false);
        if (errorsIn(errori)) {
            // The flag is raised only while the errors are shown and their fields marked, and
            // lowered again before the method returns.
            i_blnListaErroriInCorso = true;
            showErrors(errori);
            markFields(errori);
            i_blnListaErroriInCorso = false;
            return false;
        }
        // Without a recordset in the answer the form keeps the current one, which is then the
        // target of the copy.
        if (Ref<ado::Recordset> nuovo = first(array)) i_rstCorrente = nuovo;
        const std::string entry = "M" + std::string(d_.table);
        if (!has(entry)) throw ComError(msg::ErroreXml, "il file non contiene alcun record", std::string(d_.component));
        auto source = ado::Recordset::create();
        source->openXml(vb::textOf(value(entry)));
        Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        // A record text without rows copies nothing, and the controls then show the record as it
        // stands.
        if (!source->Bof() && !source->Eof() && i_rstCorrente) {
            // Source and target are each given as a recordset with the bookmark of its current
            // row. The table name is left empty when the batch update type is 2.
            std::vector<Variant> copy{Variant(source), source->Bookmark(), Variant(i_rstCorrente), i_rstCorrente->Bookmark(),
                                      Variant(i_objCorrelazione->TipoUpdateBatch() == 2 ? std::string() : std::string(d_.table))};
            call(util, "CopiaRecord", copy);
        }
        // The controls are filled only after the copy, since they take their values from the
        // record.
        RecordAControlli();
        // Passing true treats the record as new, so the On/Off state comes from the table's
        // default and not from the value in the file.
        AggiornaStatoOnOff(first(array), true);
        // The loaded record counts as new and changed: it is not stored until the user saves it,
        // and its key fields are open so that another key can be entered.
        i_Stato->setStato(stato::NuovoModificato);
        i_Stato->setModificato(true);
        AbilitaCampiChiave(true);
        return true;
    } catch (const ComError& e) {
        // These two errors concern the file itself and need only their message. Everything else
        // goes through the form's general error report.
        if (e.number() == msg::ErroreXml || e.number() == msg::XmlAltroComponente)
            show(e.number());
        else
            report(e, "CaricaXML");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Telephone call and On/Off

void MaintenanceForm::AvviaVoip() {
    // Stays empty when the sub-item has no row, the row names no field or the field is not bound
    // to the form. The call is started all the same, with an empty value.
    std::string valore;
    auto rs = menuQuery("SELECT * FROM SY_VOIP WHERE cod_subvoce = ?", {Variant(subVoce_)}).asObject<ado::Recordset>();
    if (rs && !rs->Eof()) {
        const std::string campo = vb::textOf(rs->Fields(Variant("cod_campo")).Value());
        // The two lists run in parallel: the position found in the names is used to read the bound
        // field.
        for (size_t i = 0; !campo.empty() && i < boundNames_.size(); ++i)
            if (boundNames_[i] == campo) {
                valore = vb::textOf(bound_[i]->Valore());
                break;
            }
    }
    // A call kept from before is told that it ends.
    if (i_objVoip.holdsObject()) call(i_objVoip, "Chiusura");
    i_objVoip = Variant(CreateObject("ORVUrVoip.clsUrVoip"));
    // The form is disabled before the start, so the handler below has to enable it again when the
    // start fails. The error is then passed on and toolClick shows it.
    setEnabled(false);
    try {
        Variant v(valore);
        std::vector<Variant> args{caller(), byRef(libraries_), byRef(v)};
        call(i_objVoip, "AvviaRichiamata", args);
    } catch (const ComError&) {
        // A call that did not start leaves the form usable.
        setEnabled(true);
        throw;
    }
}

// Leaves the flag and the tool untouched when there is no record, the record has no On/Off column
// or the module is not active.
void MaintenanceForm::AggiornaStatoOnOff(const Ref<ado::Recordset>& rs, bool nuovo) {
    if (!rs || rs->fieldIndex("ind_stato_onoff") < 0 || !moduleActive("ONOFF")) return;
    auto t = tables();
    // Only the first table counts, taken from the array or from the comma list in the same way
    // Stampa takes the key column.
    std::string tabella;
    if (t.isArray() && t.asArray().allocated()) tabella = CStr(t.asArray().at(t.asArray().lbound()));
    else tabella = Trim(pieces(vb::textOf(t), ",").front());
    // The two tables are asked in one query, which is why the name is passed twice. Only the first
    // row of the combined result is used.
    auto m = menuQuery(
                 "SELECT flg_gest_onoff, ind_stato_default FROM CA_STATO_ONOFF WHERE cod_tabella = ? "
                 "UNION ALL SELECT flg_gest_onoff, ind_stato_default FROM CO_STATO_ONOFF WHERE cod_tabella = ?",
                 {Variant(tabella), Variant(tabella)})
                 .asObject<ado::Recordset>();
    // A table without a configuration row counts as On, and its tool is left as it was.
    onOff_ = true;
    if (!m || m->Eof()) return;
    Tool& tool = control<Toolbar>("actGestione").tool(kBandaStandard, "mnuOnOff");
    tool.visible = true;
    // A new record starts with the configured default; a stored one keeps the value of its own
    // column.
    onOff_ = CBool(nuovo ? m->Fields(Variant("ind_stato_default")).Value() : rs->Fields(Variant("ind_stato_onoff")).Value());
    tool.caption = onOff_ ? "On" : "Off";
    tool.toolTipText = onOff_ ? "Lo stato è On" : "Lo stato è Off";
    // A stored record that is On cannot be switched here, while one that is Off can. On a new
    // record the tool is usable with either state.
    tool.enabled = onOff_ ? nuovo : true;
    // Applied last, because a management flag of "0" overrides the rule above: the tool stays
    // visible and shows the state but cannot be clicked.
    if (vb::textOf(m->Fields(Variant("flg_gest_onoff")).Value()) == "0") tool.enabled = false;
}

// The last print settings follow the tool's check mark once a print ran; before, the message says why not.
void MaintenanceForm::UsaUltimeImpostazioni(const Variant& tool) {
    if (EseguitaAlmenoUnaStampa) {
        // The mark is read before it changes, so its opposite is the new setting: an unmarked tool
        // gives true. The member and the mark are always set together here.
        const bool checked = CBool(getProperty(tool, "Checked"));
        UsaUltimeImpoStampa = !checked;
        letProperty(tool, "Checked", Variant(!checked));
    } else {
        show(msg::NessunaStampa);
        UsaUltimeImpoStampa = false;
        letProperty(tool, "Checked", Variant(false));
    }
}

// ---------------------------------------------------------------------------------------------
// Help and the about box

// The help of the sub-item: the help service's reference of it, shown at context 0.
void MaintenanceForm::Guida() {
    // The context number is passed by reference and therefore needs a variable of its own.
    Variant help = service("ORVClientApp_clsHelpMTS"), contesto(int32_t{0});
    const Variant riferimento = callWith(help, "RiferimentoHelp", {Variant(subVoce_)});
    callWith(help, "VisualizzaHelp", {byRef(contesto), riferimento, Variant("")});
}

void MaintenanceForm::Sommario() {
    Variant contesto(int32_t{0});
    callWith(service("ORVClientApp_clsHelpMTS"), "VisualizzaSommario", {byRef(contesto)});
}

void MaintenanceForm::InformazioniSu() { callWith(service("ORVClientApp_clsClientApp"), "InformazioniSu", {asVariant(this)}); }

// ---------------------------------------------------------------------------------------------
// Related programs

void MaintenanceForm::i_Stato_AbilitaDisabilitaGestioniCorrelate() {
    // Each row, along the second dimension, is one related program: column 0 holds its tool name,
    // 1 its ProgID, 2 the comma list of key fields, and 4 is "1" for a synchronous program.
    const Variant& table = i_avntGestioniCorrelate.deref();
    if (!table.isArray() || !table.asArray().allocated()) return;
    ToolbarWrapper& bar = cvActGest();
    const SafeArray& t = table.asArray();
    const bool nuovo = i_Stato->isNew(), esistente = i_Stato->Stato() == stato::Esistente;
    for (int32_t r = t.lbound(2); r <= t.ubound(2); ++r) {
        const std::string tool = CStr(t.at(0, r));
        bool open = false;
        // Open programs are kept under the name of their tool, the same key by which
        // RitornaAToolbarChiamante removes them.
        if (i_colGestCollAttive.holdsObject()) {
            std::vector<Variant> k{Variant(tool)};
            open = CBool(call(i_colGestCollAttive, "Esiste", k));
        }
        // A related program needs a stored record, a synchronous one a stored
        // record without changes; each is offered once at a time.
        const bool offered = CStr(t.at(4, r)) == "1" ? esistente : !nuovo;
        // The error is caught row by row, so one missing tool does not keep the following ones
        // from being updated.
        try {
            bar.enable(tool, offered && !open, kCorrelati);
        } catch (const ComError&) {  // a program of the table without its tool
        }
    }
}

void MaintenanceForm::Ricerca_GestCorr_Da_Toolbar(const Variant& tool) {
    const std::string name = CStr(getProperty(tool, "Name"));
    // Declared outside the try because the handler names it in the message for an object that is
    // not a program.
    std::string progId;  // the related program's, once its row is found
    try {
        const Variant& table = i_avntGestioniCorrelate.deref();
        // -1 stands for not found. The loop ends with the first row whose tool name is equal.
        int32_t row = -1;
        if (table.isArray() && table.asArray().allocated())
            for (int32_t r = table.asArray().lbound(2); r <= table.asArray().ubound(2) && row < 0; ++r)
                if (CStr(table.asArray().at(0, r)) == name) row = r;
        if (row < 0) throw ComError(msg::MenuMancante, "SY_SUBVOCE", std::string(d_.component));
        const SafeArray& t = table.asArray();
        progId = CStr(t.at(1, row));
        // Set before the start because the parameter below reports it to the program and
        // RitornaAToolbarChiamante relies on it. A refusal or a failed start has to clear it
        // again.
        if (CStr(t.at(4, row)) == "1") i_blnCorrelataSincrona = true;
        // The three characters of the prefix are cut from the tool name: "CorABC" looks for the
        // sub-item "ABC".
        auto menu = menuQuery(std::string(kSqlProgrammiCorrelati) + " AND SY_SUBVOCE_CORR.cod_subvoce_corr = ?",
                              {Variant(subVoce_), Variant(name.substr(3))})
                        .asObject<ado::Recordset>();
        if (!menu || menu->Eof()) throw ComError(msg::MenuMancante, "SY_SUBVOCE", std::string(d_.component));
        auto names = pieces(CStr(t.at(2, row)), ",");
        // The key values keep the order of the names in the table. The list "A,B" gives an array
        // with bounds 0 and 1, filled from those two fields of the current record.
        SafeArray keys(0, static_cast<int32_t>(names.size()) - 1);
        for (size_t j = 0; j < names.size(); ++j) keys.set(static_cast<int32_t>(j), i_rstCorrente->Fields(Variant(names[j])).Value());
        MenuArgs m = menuArgs(menu);
        addParameter(m.parametriUs, "FW_PROGRAMMA_CORRELATO_SINCRONO", CStr(Variant(i_blnCorrelataSincrona)));
        std::optional<Variant> descrittore = descrittoreChiamato(vb::textOf(menu->Fields(Variant("cod_userservice")).Value()));
        if (!descrittore) {  // the macro activator refused the program's macros: nothing starts
            i_blnCorrelataSincrona = false;
            return;
        }
        Variant program(CreateObject(progId));
        // The program is started through IUserObject: an object without its
        // start is no program, a type mismatch as on the interface's assignment.
        try {
            // Only asks whether the method exists and starts nothing. The handler recognises the
            // type mismatch and answers with its own message.
            query<IDispatch>(program.asUnknown())->getIdOfName("AvviaGestioneRichiamataDaToolbar");
        } catch (const ComError&) {
            throw vbError(vberr::TypeMismatch, progId);
        }
        // Disabled before the start, so that the program cannot be opened twice from the same
        // tool. It is enabled again when the program returns or when the start fails.
        cvActGest().enable(name, false, kCorrelati);
        // These arguments go by reference and need variables that live until the call is over.
        Variant rsMenu(menu), kv(std::move(keys)), toolVar = tool.deref();
        std::vector<Variant> args{caller(), Variant(caption()), byRef(rsMenu), toolVar, byRef(kv), byRef(i_colGestCollAttive),
                                  byRef(libraries_), Variant(m.report), Variant(m.where), m.parametriReport, m.parametriUs,
                                  Variant::nothing(), *descrittore};
        call(program, "AvviaGestioneRichiamataDaToolbar", args);
    } catch (const ComError& e) {
        // A start that failed leaves no synchronous program behind and its tool usable again.
        i_blnCorrelataSincrona = false;
        // A second try of its own: an error while enabling the tool would otherwise hide the one
        // that is still to be shown.
        try {
            cvActGest().enable(name, true, kCorrelati);
        } catch (const ComError&) {  // no wrapper, or a program of the table without its tool
        }
        // A missing row names the menu table; an object that is no program names its ProgID.
        if (e.number() == msg::MenuMancante)
            show(msg::MenuMancante, "SY_SUBVOCE");
        else if (e.number() == vberr::TypeMismatch)
            show(msg::NonProgramma, progId);
        else
            report(e, "Ricerca_GestCorr_Da_Toolbar");
    }
}

// Whether the related program that closes saved: the flag of the first open
// form of a program of the table; True with no such form, False with no table.
bool MaintenanceForm::GestioneCorrelataSalvata() {
    // Without a table no related program can have saved, hence false. The caller then skips
    // reading the record again.
    const Variant& table = i_avntGestioniCorrelate.deref();
    if (!table.isArray() || !table.asArray().allocated()) return false;
    if (!i_colGestCollAttive.holdsObject()) return true;
    const SafeArray& t = table.asArray();
    const int32_t n = CLng(getProperty(i_colGestCollAttive, "Count"));
    // The collection counts from 1. The open forms are compared by component with the ProgIDs of
    // the table, and the first match decides even if others follow.
    for (int32_t i = 1; i <= n; ++i) {
        Variant child = callWith(i_colGestCollAttive, "Item", {Variant(i)});
        const std::string component = CStr(getProperty(child, "NomeComponente"));
        for (int32_t r = t.lbound(2); r <= t.ubound(2); ++r)
            if (sameName(component, CStr(t.at(1, r)))) return CBool(getProperty(child, "i_blnGestioneCorrelataSalvata"));
    }
    // With no matching form left open, the answer is yes. The caller then reads the record again,
    // which at worst costs a superfluous read.
    return true;
}

void MaintenanceForm::RitornaAToolbarChiamante(const Variant& tool) {
    if (!i_colGestCollAttive.holdsObject()) return;
    const std::string name = CStr(getProperty(tool, "Name"));
    // A synchronous program gives the form back; the record is read again only when the program saved.
    if (i_blnCorrelataSincrona) {
        setEnabled(true);
        // This has to be asked before the program is removed from the collection below, because
        // the answer comes from the forms still listed there.
        if (GestioneCorrelataSalvata()) {
            // The keys are passed as a separate variable, not as the form's own member.
            Variant keys = ValoriChiave, errori;
            Sincronizza(keys, &errori, nullptr, true, bag());
            if (errorsIn(errori)) showErrors(errori);
        }
        // Cleared even when nothing was saved, so that the next program to return is not taken for
        // a synchronous one.
        i_blnCorrelataSincrona = false;
    }
    std::vector<Variant> k{Variant(name)};
    // The entry may already be gone, so it is removed only when it is found.
    if (CBool(call(i_colGestCollAttive, "Esiste", k))) call(i_colGestCollAttive, "Remove", k);
    try {
        // With its entry gone the program can be opened again, provided the record is stored. A
        // missing tool is ignored here as well.
        cvActGest().enable(name, !i_Stato->isNew(), kCorrelati);
    } catch (const ComError&) {
    }
}

// The detail program of a grid row, where the company has every module the program needs.
void MaintenanceForm::RicercaZoom(const Variant& recordsets, int32_t riga, const std::string& griglia) {
    // The rows come with the highest level first and only the first one is used, so that level
    // decides which program opens.
    auto rs = menuQuery("SELECT cod_userservice_de, num_livello, des_moduli_abil FROM SY_METAUSDETAIL "
                        "WHERE cod_userservice = ? AND des_cvgriglia = ? ORDER BY num_livello DESC",
                        {Variant(std::string(d_.component)), Variant(griglia)})
                  .asObject<ado::Recordset>();
    // A grid without a detail program is normal, and the method ends without a message.
    if (!rs || rs->Eof()) return;
    // Any number of modules may be listed.
    for (const std::string& m : pieces(vb::textOf(rs->Fields(Variant("des_moduli_abil")).Value()), "|"))
        if (!Trim(m).empty() && !moduleActive(Trim(m))) {
            show(msg::ModuliNonAttivi);
            return;
        }
    const std::string programma = vb::textOf(rs->Fields(Variant("cod_userservice_de")).Value());
    auto menu = menuQuery("SELECT cod_subvoce, ind_tipo_elab FROM SY_SUBVOCE WHERE cod_userservice = ?", {Variant(programma)})
                    .asObject<ado::Recordset>();
    if (!menu || menu->Eof()) {
        show(msg::MenuMancante, "SY_SUBVOCE");
        return;
    }
    // Kept in a member, so the detail program is still referenced after this method returns.
    i_objGestioneZoom = Variant(CreateObject(programma));
    Variant array = recordsets.deref();
    // The detail program gets the form's own macro descriptor.
    std::vector<Variant> args{caller(), byRef(ValoriChiave), Variant(riga), byRef(array),
                              Variant(vb::textOf(menu->Fields(Variant("cod_subvoce")).Value())), Variant(griglia),
                              Variant(vb::textOf(menu->Fields(Variant("ind_tipo_elab")).Value())), byRef(libraries_), Variant(""), Variant(""),
                              Variant::nothing(), Variant::nothing(), Variant::nothing(), vbaGest_};
    call(i_objGestioneZoom, "AvviaZoom", args);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void MaintenanceForm::AbilChiamanteZoom(bool abilita) {
    // Enabling also queues a request to bring the window to the front; disabling leaves the window
    // order alone.
    setEnabled(abilita);
    if (abilita) windowCalls().push_back({hWnd(), "front"});
}

void MaintenanceForm::StatoChiamanteZoom(int16_t operazione) {
    // The outcome is passed as a variable that is always true: the caller names only the
    // operation.
    Variant done(true);
    i_Stato->OperazioneEseguita(operazione, done);
}

void MaintenanceForm::ChiusuraUser(int16_t indElab) {
    // Without the collection of open programs the whole callback is skipped, including the end of
    // the telephone call.
    if (!i_colGestCollAttive.holdsObject()) return;
    // Only -1 reports the end of a print. Other values go straight on to the window and the
    // telephone call.
    if (indElab == -1) {
        // The print set a run identifier (the run options number their runs from 1; 0 is none).
        const Variant id = i_objElabOpzioni.holdsObject() ? getProperty(i_objElabOpzioni, "IdElaborazione") : Variant();
        // An empty identifier and a numeric 0 both mean that nothing ran: "0" leaves the flag
        // alone, "12" sets it. Text that is not a number counts as a run, and is tested first so
        // that it is never converted.
        if (!vb::textOf(id).empty() && !(IsNumeric(id) && CDbl(id) == 0)) EseguitaAlmenoUnaStampa = true;
        // The end of the run is reported only when the state accepts it.
        if (i_Stato->OperazioneConsentita(operazione::FineElaborazione)) {
            Variant done(true);
            i_Stato->OperazioneEseguita(operazione::FineElaborazione, done);
        }
    }
    windowCalls().push_back({hWnd(), "front"});
    if (i_objVoip.holdsObject()) {
        call(i_objVoip, "Chiusura");
        // Released after the closing call, so AvviaVoip does not close the same object a second
        // time.
        i_objVoip = Variant::nothing();
    }
}

// A lookup-started program returns: its record's code goes into the field it was started from.
void MaintenanceForm::RitornaCampoChiamante(const Variant& edit, const Variant& recordsets, int32_t risultato) {
    // Tests one bit, not the whole value: 2 and 3 end here, while 0, 1 and 4 go on.
    if (risultato & 2) return;
    Ref<ado::Recordset> rs = first(recordsets);
    if (!rs || rs->Bof() || rs->Eof() || !edit.holdsObject()) return;
    const std::string name = CStr(getProperty(edit, "Name"));
    // Control names are compared without regard to case, and a field without a lookup column is
    // passed over even when its name matches.
    for (const fields::Field& f : d_.fields)
        if (StrComp(f.control, name, Compare::Text) == 0 && !f.lookup.column.empty()) {
            // The returned code goes through the field's checks, decoding and dependants as a lookup's does.
            Ref<FieldWrapper> w = wrapper(f.control);
            // The value has to be in the field before the checks run, since they work on what the
            // field holds.
            w->setValore(rs->Fields(Variant(std::string(f.lookup.column))).Value());
            Variant valid(w->AzioniSuControlloModificato(true, true));
            // The two operations are reported only for a stored, unchanged record, together with
            // the outcome of the checks.
            if (i_Stato->Stato() == stato::Esistente) {
                i_Stato->OperazioneEseguita(operazione::Griglia, valid);
                i_Stato->OperazioneEseguita(operazione::Campo, valid);
            }
        }
}

Variant MaintenanceForm::Sinc(const std::string& codice) {
    // "1" is the only code that asks the user; any other returns an empty value.
    if (codice != "1") return Variant();
    // 36 is yes/no (4) plus the question icon (32). The answer goes back as the number of the
    // button, 6 for yes and 7 for no.
    return Variant(static_cast<int32_t>(MsgBox("Dato obsoleto; proseguire comunque?", 36, "Attenzione")));
}

void MaintenanceForm::Lancia_Form_Unload(bool forza) {
    // Without a state object there is nothing to close, and the call does nothing.
    if (!i_Stato) return;
    // The flag is cleared before Unload, so that a forced close no longer finds unsaved changes.
    if (forza) i_Stato->setModificato(false);
    Unload();
}

// ---------------------------------------------------------------------------------------------
// Window settings

std::string MaintenanceForm::appKey() {
    // The application name comes from the parameter service; without the service a fixed default
    // takes its place. Saving and restoring both use this key, so they have to see the same name.
    Variant p = service("ParametriAppMTS_clsParametriAppMTS");
    return "ORV Software\\" + (p.holdsObject() ? CStr(getProperty(p, "KeyNomeApplicazione")) : std::string("ORV"));
}

// Each sub-item has its own section: "X" is kept under "Programmi\X\Settings".
std::string MaintenanceForm::section() const { return "Programmi\\" + subVoce_ + "\\Settings"; }

// Turns the Italian and English words for a boolean into -1 and 0. The comparison respects case,
// and any other text, numbers included, passes unchanged.
void MaintenanceForm::ConverteBoolRegistry(std::string& t) {
    if (t == "Vero") t = "-1";
    if (t == "True") t = "-1";
    if (t == "Falso") t = "0";
    if (t == "False") t = "0";
}

void MaintenanceForm::SalvaPosizioneForm() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    // The window's settings go to the registry file in one write as the scope ends.
    settings::SettingsBatch together;
    auto write = [&](const char* name, const std::string& value) {
        try {
            // The predefined handle of HKEY_CURRENT_USER, so the settings belong to the user who
            // is logged on.
            Variant hive(static_cast<int32_t>(0x80000001));
            std::vector<Variant> args{Variant(appKey()), Variant(section()), Variant(name), Variant(value), byRef(hive)};
            call(reg, "ScriviValore", args);
        } catch (const ComError&) {  // a value that cannot be written is skipped
        }
    };
    // A minimized window has no useful position; the values saved earlier are left in place.
    if (windowState() != winstate::Minimized) {
        // A maximized window writes -1 in all four values, which RipristinaPosizioneForm takes as
        // the sign to maximize again.
        const bool max = windowState() == winstate::Maximized;
        const Geometry g = geometry();
        write("FormTop", std::to_string(max ? -1 : g.top));
        write("FormLeft", std::to_string(max ? -1 : g.left));
        write("FormWidth", std::to_string(max ? -1 : g.width));
        write("FormHeight", std::to_string(max ? -1 : g.height));
    }
    // Keeps the two flags consistent: the last settings cannot be in use when no print has run.
    if (!EseguitaAlmenoUnaStampa) UsaUltimeImpoStampa = false;
    write("UsaUltimeImpoStampa", UsaUltimeImpoStampa ? "-1" : "0");
    write("EseguitaAlmenoUnaStampa", EseguitaAlmenoUnaStampa ? "-1" : "0");
    // A value that cannot be read is skipped; a member the run options or the
    // schedule lack is a fault of this program, and reaches the caller.
    auto skipping = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const ComError& e) {
            // Only a missing member goes on to the caller. Any other error drops this one value,
            // and the following ones are still written.
            if (e.number() == vberr::MemberNotSupported) throw;
        }
    };
    skipping([&] {
        // Without run options an empty text is written, which replaces an older one. With them,
        // the options are prepared before their XML is read.
        std::string xml;
        if (i_objElabOpzioni.holdsObject()) {
            call(i_objElabOpzioni, "PreparaLancioElaborazione");
            xml = vb::textOf(getProperty(i_objElabOpzioni, "XmlElabOpzioni"));
        }
        write("ElabOpzioniXML", xml);
    });
    skipping([&] { write("ElabPianificaXML", schedule.holdsObject() ? vb::textOf(getProperty(schedule, "XmlPianifica")) : ""); });
    write("FormStatusBar", control("staBarraStato").visible() ? "1" : "0");
}

void MaintenanceForm::RipristinaPosizioneForm() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    // A missing value comes back as the empty text given as default. Unlike the writing side,
    // errors are not caught here and reach the caller.
    auto read = [&](const char* name) {
        Variant hive(static_cast<int32_t>(0x80000001));
        std::vector<Variant> args{Variant(appKey()), Variant(section()), Variant(name), Variant(""), byRef(hive)};
        return CStr(call(reg, "LeggiValore", args));
    };
    Geometry g = geometry();
    // An empty text keeps the current measure, so at the first start the window stays where it is,
    // apart from the minimum size.
    auto number = [](const std::string& t, int32_t current) { return t.empty() ? current : CLng(Variant(t)); };
    const int32_t top = number(read("FormTop"), g.top), left = number(read("FormLeft"), g.left);
    const int32_t width = number(read("FormWidth"), g.width), height = number(read("FormHeight"), g.height);
    // The words for true and false are converted first, because settings may hold them instead of
    // numbers. A blank value counts as false.
    auto flag = [&](const char* name) {
        std::string t = read(name);
        ConverteBoolRegistry(t);
        return !Trim(t).empty() && CBool(Variant(t));
    };
    UsaUltimeImpoStampa = flag("UsaUltimeImpoStampa");
    EseguitaAlmenoUnaStampa = flag("EseguitaAlmenoUnaStampa");
    // The run options are loaded only when the last settings are to be used again; otherwise the
    // form keeps its own.
    if (UsaUltimeImpoStampa) {
        const std::string x = read("ElabOpzioniXML");
        if (!Trim(x).empty() && i_objElabOpzioni.holdsObject()) {
            std::vector<Variant> args{Variant(x)};
            call(i_objElabOpzioni, "ImpostaDaXml", args);
        }
    }
    // The schedule does not depend on that choice: a stored one is always loaded, and its object
    // is created first if there is none.
    if (const std::string x = read("ElabPianificaXML"); !Trim(x).empty()) {
        if (!schedule.holdsObject()) schedule = Variant(CreateObject("ORVSystem.clsElabPianifica"));
        std::vector<Variant> args{Variant(x)};
        call(schedule, "ImpostaDaXml", args);
    }
    // Only four times -1 means maximized. A window whose top alone was -1 is moved normally. Width
    // and height are raised to the form's minimum: a stored 200 with a minimum of 300 gives 300.
    if (top != -1 || left != -1 || width != -1 || height != -1)
        move({left, top, std::max(width, i_lngLarghezzaMin), std::max(height, i_lngAltezzaMin)});
    else
        setWindowState(winstate::Maximized);
    control("staBarraStato").setVisible(true);
}

}  // namespace orv::maintenance
