// The query tools of the maintenance form and the maintenance of a looked-up
// code: the query builder of the form's menu entry, the query chosen in the
// toolbar's combo run through the lookup component (whose chosen row then
// positions the form), and the program that maintains the code typed in a
// lookup field, found in SY_QUERY_LOOKUP.
#include "forms/common/late_binding.h"
#include "forms/maintenance/maintenance_entry.h"
#include "forms/maintenance/maintenance_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"
#include "suite/interfaces/started_descriptor.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

Variant self(MaintenanceForm& f) { return asVariant(&f); }

}  // namespace

// The report name, fixed where clause and the two parameter collections of a menu row.
MaintenanceForm::MenuArgs MaintenanceForm::menuArgs(const Ref<ado::Recordset>& row) {
    // The row must carry des_rpt, txt_where_rpt, des_parametri_us and des_parametri_rpt. The first
    // two are taken as plain text; the other two go through decode and come back as the parameter
    // collections that callers may still add to.
    MenuArgs out;
    auto column = [&](const char* name) { return vb::textOf(row->Fields(Variant(name)).Value()); };
    out.report = column("des_rpt");
    out.where = column("txt_where_rpt");
    Variant fmt = service("ORVFormattazioni_clsFormattazioni"), util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    auto decode = [&](const char* name) {
        Variant t(column(name));
        // The formatting step is optional. Without that service the column's raw text goes
        // straight to DecodificaParametri; with it, the formatted text takes its place.
        if (fmt.holdsObject()) {
            std::vector<Variant> args{byRef(t), Variant(int16_t{0})};
            t = call(fmt, "FormattazioneStatica", args);
        }
        std::vector<Variant> args{t};
        return call(util, "DecodificaParametri", args);
    };
    out.parametriUs = decode("des_parametri_us");
    out.parametriReport = decode("des_parametri_rpt");
    return out;
}

// Hands the form's own info_ and vbaGest_, with the two macro services, to the shared macro
// routine. An empty result means that the program must not be started, so a caller has to test it
// before using the descriptor.
std::optional<Variant> MaintenanceForm::descrittoreChiamato(const std::string& progId) {
    return macro::descrittoreChiamato(info_, vbaGest_, service("ORVVBAIdeManager_clsVBA_Activator"), service("ORVSystem_clsVbaSystem"),
                                      progId);
}

// ---------------------------------------------------------------------------------------------
// Query builder

void MaintenanceForm::LanciaQueryBuilder() {
    try {
        // The query builder is told the menu entry that owns this form's sub-entry, so cod_voce is
        // looked up first. With no row there is nothing to hand over, and the form is enabled
        // again after the message.
        auto menu = menuQuery("SELECT cod_voce FROM SY_SUBVOCE WHERE cod_subvoce = ?", {Variant(subVoce_)}).asObject<ado::Recordset>();
        if (!menu || menu->Eof()) {
            show(msg::MenuMancante, "SY_SUBVOCE");
            setEnabled(true);
            return;
        }
        Variant wizard(CreateObject("ORVQueryBuilder.clsUsQueryWizard"));
        Variant window = getProperty(wizard, "Avvia");
        // "Wiz", exactly, starts it as a wizard.
        std::string avvio;
        // Without the registry service avvio stays empty, so the last argument of Inizializza is
        // false and the builder does not start as a wizard. A stored "wiz" gives false too,
        // because the comparison is case-sensitive.
        if (Variant reg = service("ORVClientApp_clsRegistryUtil"); reg.holdsObject()) {
            Variant hive(static_cast<int32_t>(0x80000001));
            std::vector<Variant> args{Variant(appKey()), Variant("Settings"), Variant("AvvioQueryBuilder"), Variant(""), byRef(hive)};
            avvio = vb::textOf(call(reg, "LeggiValore", args));
        }
        // Copies, because both are passed by reference: whatever the window writes into them stays
        // here and does not change the form's own sub-entry or type. libraries_ is passed itself,
        // so changes to it are kept.
        Variant sub(subVoce_), tipo(IndTipoElab);
        std::vector<Variant> args{optional(info_, "CodUtente", Variant("")), optional(info_, "CodAzienda", Variant("")),
                                  Variant(int16_t{0}), menu->Fields(Variant("cod_voce")).Value(), Variant(int16_t{0}), byRef(sub),
                                  byRef(tipo), self(*this), byRef(libraries_), Variant(codQueryToolbar), Variant(avvio == "Wiz")};
        call(window, "Inizializza", args);
        // In VB a Show with 1 is modal: the call returns when the window is closed, and only then
        // is the form enabled again.
        std::vector<Variant> modal{Variant(int16_t{1})};
        call(window, "Show", modal);
        setEnabled(true);
    } catch (const ComError& e) {
        // The form is enabled before the message is shown, so a failure at any step above does not
        // leave it locked.
        setEnabled(true);
        show(e.number(), messageText(e.number()) + " (" + std::string(d_.component) + ".LanciaQueryBuilder)");
    }
}

// ---------------------------------------------------------------------------------------------
// The toolbar's saved query

namespace {
// SalvaQuery writes and RipristinaQuery reads under this one name, together with the same appKey()
// and section(). Changing any of the three on one side loses the saved choice.
constexpr const char* kQuerySalvata = "QueryToolbar";
// The cast keeps the 32 bits of the root key in a signed integer, as a VB Long holds them:
// 0x80000001 becomes -2147483647.
constexpr int32_t kHkeyCurrentUser = static_cast<int32_t>(0x80000001);
}  // namespace

// Stores the query number as text. Without the registry service nothing is kept and no error is
// raised, so the choice is lost silently.
void MaintenanceForm::SalvaQuery() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    Variant hive(kHkeyCurrentUser);
    std::vector<Variant> args{Variant(appKey()), Variant(section()), Variant(kQuerySalvata), Variant(std::to_string(codQueryToolbar)),
                              byRef(hive)};
    call(reg, "ScriviValore", args);
}

// Brings back the number written by SalvaQuery and selects the matching entry in the toolbar's
// combo. The combo must already be filled. For example, a stored " 42 " is trimmed, converted to
// 42, and the entry whose itemData is 42 becomes the current one.
void MaintenanceForm::RipristinaQuery() {
    Variant reg = service("ORVClientApp_clsRegistryUtil");
    if (!reg.holdsObject()) return;
    Variant hive(kHkeyCurrentUser);
    std::vector<Variant> args{Variant(appKey()), Variant(section()), Variant(kQuerySalvata), Variant(""), byRef(hive)};
    const Variant saved(Trim(vb::textOf(call(reg, "LeggiValore", args))));
    if (!IsNumeric(saved)) return;  // none kept, or a value that names no query
    // The number is taken over even when no entry of the combo has it; in that case the combo's
    // selection is left as it was while codQueryToolbar already holds the saved query.
    codQueryToolbar = CLng(saved);
    Tool& combo = control<Toolbar>("actGestione").tool("tlbStandard", "mnuQueryDisponibili");
    for (size_t i = 0; i < combo.list.size(); ++i)
        if (combo.list[i].itemData == codQueryToolbar) combo.setListIndex(static_cast<int32_t>(i));
}

// ---------------------------------------------------------------------------------------------
// The toolbar's query, through the lookup

void MaintenanceForm::LanciaQueryComboToolbar() {
    try {
        // Only forms of type "V" or "Q" can be positioned by a query. This test and the read right
        // come before the form is disabled, so both refusals leave it usable.
        if (IndTipoElab != "V" && IndTipoElab != "Q") {
            show(msg::QueryNonDisponibile);
            return;
        }
        if (!i_Stato->right("Lettura")) {
            show(entryerr::NoLettura);
            return;
        }
        setEnabled(false);  // until the lookup hands back its row
        // The lookup expects an edit field to work for. The toolbar has none, so a fresh clsEdit
        // is supplied, along with the form itself.
        Variant edit = asVariant(make<clsEdit>().get()), form = self(*this);
        Variant lookup(CreateObject("ORVLookUp.clsLookUp"));
        // Each by-reference argument has its own Variant, so that what the lookup writes into one
        // cannot show up in another.
        Variant no(false), none1 = Variant::nothing(), none2 = Variant::nothing(), none3 = Variant::nothing();
        Variant ok1(false), ok2(false), ok3(false), ok4(false);
        std::vector<Variant> setup{byRef(edit), byRef(form), byRef(libraries_), Variant::missing(), byRef(no), byRef(none1), byRef(none2),
                                   byRef(none3), Variant(true), byRef(ok1)};
        call(lookup, "Inizializza", setup);
        // The query is chosen by its number and not by a field. This call comes after Inizializza
        // and before Avvia, which starts the lookup with what was set up here.
        std::vector<Variant> choice{Variant(codQueryToolbar), byRef(tr_), Variant::missing(), Variant("CDNQUERYTOOLBAR"), byRef(ok2)};
        call(lookup, "ImpostaQuery", choice);
        std::vector<Variant> libraries{Variant(true), byRef(libraries_), Variant::missing(), byRef(ok3)};
        call(lookup, "ImpostaLibraries", libraries);
        // When this call returns normally the form is still disabled. LanciaQueryComboToolbarPost
        // enables it again when the row comes back, and the handler below does so if a call fails.
        std::vector<Variant> start{Variant(int32_t{0}), Variant(true), Variant::missing(), Variant(false), byRef(ok4)};
        call(lookup, "Avvia", start);
    } catch (const ComError& e) {
        setEnabled(true);
        report(e, "LanciaQueryComboToolbar");
    }
}

void MaintenanceForm::LanciaQueryComboToolbarPost(Variant& chiavi) {
    try {
        const int16_t s = i_Stato->Stato();
        setEnabled(true);
        windowCalls().push_back({hWnd(), "front"});
        // An empty array means that no row was chosen: the form is enabled and in front again, and
        // stays on its record.
        if (emptyArray(chiavi)) return;
        if ((s == stato::NuovoModificato || s == stato::EsistenteModificato) && i_Stato->Modificato() && !i_Stato->zoom) {
            const int32_t domanda = s == stato::NuovoModificato ? msg::SpostaNuovo : msg::SpostaEsistente;
            // Only a save that was tried and failed ends the move here. A No, an invalid active
            // control or a save that is not permitted goes on to Sincronizza, which makes its own
            // check for unsaved changes.
            if (ask(domanda, mb::YesNo | mb::Question) == mb::Yes && ControlloAttivoValido() &&
                i_Stato->OperazioneConsentita(operazione::Salva) && !Salva(kSalvaRilettura, true))
                return;  // the save failed: the form stays on its record
        }
        // A copy, because Sincronizza writes back into the keys it is given.
        Variant keys = chiavi.deref();
        Sincronizza(keys, nullptr, nullptr, true, bag());
    } catch (const ComError& e) {
        setEnabled(true);
        report(e, "LanciaQueryComboToolbarPost");
    }
}

// ---------------------------------------------------------------------------------------------
// The maintenance of a looked-up code

void MaintenanceForm::RicercaGestioneCorrelata(const Variant& edit) {
    // Declared outside the try block so that the handler can name the control in its message.
    std::string controllo;
    try {
        if (edit.holdsObject()) controllo = vb::textOf(getProperty(edit, "Name"));
        // Only an edit that is one of the form's field wrappers can supply a key. For another
        // object the loop ends at once and chiavi stays empty, but the program is still looked up
        // and started.
        const bool wrapper = edit.holdsObject() && query<FieldWrapper>(edit.deref().asUnknown());
        // The key: the field's value when it is one of the form's lookup fields.
        Variant chiavi;
        for (const fields::Field& f : d_.fields) {
            if (!wrapper) break;
            if (f.lookup.column.empty() || StrComp(f.control, controllo, Compare::Text) != 0) continue;
            const std::string nome = std::string(d_.table) + "." + std::string(f.key);
            Variant valore;
            bool found = false;
            // The wrapper's value comes first, since it is what the field holds now, saved or not.
            // The names in boundNames_ have the form table.column and share their index with
            // bound_.
            for (size_t i = 0; i < boundNames_.size() && !found; ++i)
                if (StrComp(boundNames_[i], nome, Compare::Text) == 0) {
                    valore = bound_[i]->Valore();
                    found = true;
                }
            // A key without a bound wrapper is taken from the current record, provided the record
            // has that column. Otherwise an empty value is passed on.
            if (!found && i_rstCorrente && i_rstCorrente->fieldIndex(std::string(f.key)) >= 0)
                valore = i_rstCorrente->Fields(Variant(std::string(f.key))).Value();
            // The called program receives its keys as an array, so even a single code is wrapped
            // in one, with bounds 0 to 0.
            SafeArray k(0, 0);
            k.set(0, valore);
            chiavi = Variant(std::move(k));
            break;
        }
        // Only the first row is used, so the highest num_livello wins: with levels 1 and 2 the
        // program of level 2 is opened. The outer join keeps a row that has no query. The alias
        // des_parametri_us_query keeps the query's parameters apart from the sub-entry's
        // des_parametri_us, which menuArgs reads by that name.
        auto rs = menuQuery(
                      "SELECT SY_QUERY_LOOKUP.cod_subvoce, SY_QUERY_VOCE.cdn_query, SY_QUERY_VOCE.des_parametri_us AS des_parametri_us_query, "
                      "SY_SUBVOCE.cod_userservice, SY_SUBVOCE.des_parametri_bs, SY_SUBVOCE.des_parametri_us, SY_SUBVOCE.ind_tipo_elab, "
                      "SY_SUBVOCE.des_rpt, SY_SUBVOCE.des_parametri_rpt, SY_SUBVOCE.txt_where_rpt, SY_QUERY_LOOKUP.num_livello "
                      "FROM SY_QUERY_LOOKUP INNER JOIN SY_SUBVOCE ON SY_QUERY_LOOKUP.cod_subvoce = SY_SUBVOCE.cod_subvoce "
                      "LEFT OUTER JOIN SY_QUERY_VOCE ON SY_QUERY_LOOKUP.cdn_query = SY_QUERY_VOCE.cdn_query "
                      "WHERE SY_QUERY_LOOKUP.cod_userservice = ? AND SY_QUERY_LOOKUP.cod_controllo = ? "
                      "AND SY_QUERY_LOOKUP.des_personalizza = ? ORDER BY SY_QUERY_LOOKUP.num_livello DESC",
                      {Variant(std::string(d_.component)), Variant(controllo), Variant("0")})
                      .asObject<ado::Recordset>();
        if (!rs || rs->Eof()) {
            show(msg::MenuMancante, "SY_QUERY_LOOKUP  (cod_userservice:'" + std::string(d_.component) + "' cod_controllo:'" + controllo +
                                        "' des_personalizza:'0')");
            return;
        }
        const std::string programma = vb::textOf(rs->Fields(Variant("cod_userservice")).Value());
        // Kept in a member, so that the program lives on after this method returns.
        i_objGestioneRichiamata = Variant(CreateObject(programma));
        MenuArgs m = menuArgs(rs);
        // A row without a query hands an empty query number on.
        addParameter(m.parametriUs, "FWK_MENU_QUERY", vb::textOf(rs->Fields(Variant("cdn_query")).Value()));
        addParameter(m.parametriUs, "FWK_MENU_QUERY_PARAMETRI", vb::textOf(rs->Fields(Variant("des_parametri_us_query")).Value()));
        std::optional<Variant> descrittore = descrittoreChiamato(programma);
        if (!descrittore) return;  // the macro activator refused the program's macros
        Variant row(rs), tipo(vb::textOf(rs->Fields(Variant("ind_tipo_elab")).Value()));
        std::vector<Variant> args{caller(), Variant(caption()), byRef(row), edit.deref(), tipo, byRef(chiavi), byRef(libraries_),
                                  Variant(m.report), Variant(m.where), m.parametriReport, m.parametriUs, Variant::nothing(),
                                  *descrittore};
        call(i_objGestioneRichiamata, "AvviaGestioneRichiamata", args);
    } catch (const ComError& e) {
        setEnabled(true);
        // The called program raises this error when inserting is not allowed. It ends the call
        // without a further message; the form has just been enabled again.
        if (e.number() == entryerr::NoInserimento) return;
        show(e.number(), messageText(e.number()) + " (" + std::string(d_.component) + ".RicercaGestioneCorrelata cod_controllo:'" +
                             controllo + "')");
    }
}

}  // namespace orv::maintenance
