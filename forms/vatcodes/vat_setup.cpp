// The set-up of the VAT-code form's fields: the registration arrays, the
// settings of every wrapper from the catalogue, the value lists, the free
// indicators and the pages, the dependencies between fields, the wiring of
// the wrappers' events to the form's handlers, and the load's last steps.
#include "forms/common/late_binding.h"
#include "forms/vatcodes/vat_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/tab_control.h"
#include "suite/utilities/validation_state.h"

namespace orv::vatcodes {

using namespace orv::forms;
using namespace orv::vb;
using latebound::byRef;

namespace {

// The dependencies: master, dependent, in the order they are registered.
constexpr std::pair<std::string_view, std::string_view> kDipendenze[] = {
    {"txtcod_iva_vent", "txtdes_iva_vent"},          {"txtcod_iva_detr", "txtdes_iva_detr"},
    {"cboind_tipo_iva", "cboind_opeintra"},          {"txtprc_iva", "chkflg_iva_esente"},
    {"txtprc_iva", "txtcod_iva_vent"},               {"txtprc_iva", "txtcod_iva_revcha"},
    {"txtprc_iva", "cboind_74ter"},                  {"txtprc_iva", "chkflg_sogg_rit"},
    {"txtprc_indetraibile", "chkflg_iva_esente"},    {"txtprc_indetraibile", "txtcod_iva_detr"},
    {"txtprc_indetraibile", "cboind_74ter"},         {"txtprc_indetraibile", "cboind_agricola_ven"},
    {"chkflg_iva_esente", "txtcod_iva_vent"},        {"chkflg_iva_esente", "cboind_74ter"},
    {"txtcod_iva_vent", "cboind_74ter"},             {"chkflg_agricola", "cboind_agricola_ven"},
    {"chkflg_agricola", "cboind_agricola_acq"},      {"chkflg_agricola", "txtprc_agricola_comp"},
    {"chkflg_agricola", "txtprc_forf_agr_con"},      {"cboind_agricola_ven", "txtprc_agricola_comp"},
    {"txtprc_forf_agr_con", "cboind_agricola_ven"},  {"txtprc_forf_agr_con", "txtprc_agricola_comp"},
    {"txtprc_forf_agr_con", "cboind_agricola_acq"},  {"txtdes_iva", "txtdes_iva_reg"},
    {"cboind_operazione_rsm", "txtcod_tipo_merce_rsm"}, {"cboind_operazione_rsm", "txtval_imp_fissa_rsm"},
    {"cboind_operazione_rsm", "chkflg_rimbors_rsm"}, {"txtcod_tipo_merce_rsm", "txtdes_tipo_merce"},
    {"cboind_agvia", "cboind_regnor_agv"},           {"cboind_agvia", "cboind_regspec_agv"},
};

// The dependents whose update the form answers.
constexpr std::string_view kAggiornati[] = {
    "txtdes_iva_vent", "txtdes_iva_detr", "txtcod_iva_vent", "txtcod_iva_revcha", "chkflg_iva_esente", "chkflg_sogg_rit",
    "txtdes_iva_reg", "txtcod_tipo_merce_rsm", "txtval_imp_fissa_rsm", "chkflg_rimbors_rsm", "txtdes_tipo_merce",
    "cboind_regnor_agv", "cboind_regspec_agv"};

// The settings loop and the event wiring both decide by this one test, so a field that gets the
// lookup properties also gets the four lookup handlers.
bool lookupField(const Field& f) { return !f.lookup.empty(); }

}  // namespace

frmURIva::frmURIva() : MaintenanceForm(kFrmURIva) {}

// The table is built on the first call and shared by every later one. The rows of the maintenance
// template come first and this form's own four read-only members are appended to them.
const ClassInfo& frmURIva::info() const {
    static const ClassInfo table = [] {
        Members<Form> m("frmURIva", "", Guid{}, Guid{});
        auto self = [](Form& f) -> frmURIva& { return static_cast<frmURIva&>(f); };
        m.get("i_aobjClassiVisuali", {}, VarType::Variant, [self](Form& f, CallArgs&) { return self(f).i_aobjClassiVisuali; });
        m.get("i_avntCampiClassiVisuali", {}, VarType::Variant, [self](Form& f, CallArgs&) { return self(f).i_avntCampiClassiVisuali; });
        m.get("i_clsDatiValuta", {}, VarType::Variant, [self](Form& f, CallArgs&) { return self(f).i_clsDatiValuta; });
        m.get("i_intNumClassiVisuali", {}, VarType::Integer, [self](Form& f, CallArgs&) { return Variant(self(f).i_intNumClassiVisuali); });
        std::vector<MemberInfo> rows = maintenance::maintenanceMembers();
        const ClassInfo built = m.build();
        for (const MemberInfo& r : built.members()) {
            MemberInfo copy = r;
            // The own members are built apart from the template's rows, so the id their builder
            // gave them is dropped before the two lists are joined. The change is made on a copy
            // because the built table is const.
            copy.dispid = kDispIdUnknown;
            rows.push_back(std::move(copy));
        }
        return ClassInfo("frmURIva", "", Guid{}, Guid{}, std::move(rows));
    }();
    return table;
}

void frmURIva::ImpostaCampi() { ImpostaClassiVisuali(); }

// The wrappers in catalogue order and the 41 registered ones with their
// "CA_IVA." names; a field followed by its label is registered after the
// label's own steps, so a failure there leaves it created but unregistered.
void frmURIva::CreaClassiVisuali() {
    // The currency data of the amount field and of the validator's checks, made by the set-up before the wrappers.
    i_clsDatiValuta = Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(make<utilities::clsDatiValuta>().get()))));
    SafeArray wrappers(0, kClassiVisualiUBound), names(0, kClassiVisualiUBound);
    // Both bounds are inclusive. Each wrapper cell is filled with Nothing, so a cell that no field
    // takes still reads as an object reference, while the unused name cells are left as the array
    // made them.
    for (int32_t i = 0; i <= kClassiVisualiUBound; ++i) wrappers.set(i, Variant::nothing());
    i_aobjClassiVisuali = Variant(std::move(wrappers));
    i_avntCampiClassiVisuali = Variant(std::move(names));
    // Appends one field to both arrays at the same index, which keeps wrapper and name parallel.
    // The counter is at once the next free cell and the number of fields registered so far; it has
    // to be 0 on entry for the first field to land in cell 0.
    auto registra = [this](const Field& f) {
        i_aobjClassiVisuali.asArray().set(i_intNumClassiVisuali, asObject(cv(f.control)));
        i_avntCampiClassiVisuali.asArray().set(i_intNumClassiVisuali, Variant("CA_IVA." + std::string(f.key)));
        ++i_intNumClassiVisuali;
    };
    creaCampi([&](size_t i, const Ref<FieldWrapper>& w) {
        const Field& f = kVatFields[i];
        if (f.kind == Kind::Label) {
            if (f.associated) setProperty(asObject(w), "CampoAssociato", asObject(cv(f.captionOf)));
            // A label looks one row back for the field it belongs to and registers that field only
            // now, after the tie above has succeeded. The table therefore cannot start with a
            // label, since i - 1 would wrap around for row 0.
            if (const Field& field = kVatFields[i - 1]; field.control == f.captionOf && field.registered()) registra(field);
            return;
        }
        // The bounds test comes first, so the last row never reads past the table. With a field in
        // row 7 and its label in row 8, the pass for row 7 registers nothing and the pass for row
        // 8 ties the label and then registers row 7.
        const bool labelFollows = i + 1 < kVatFields.size() && kVatFields[i + 1].captionOf == f.control;
        if (f.registered() && !labelFollows) registra(f);
    });
}

// The indicator service is fetched on the first list and kept until the form unloads, so the
// combos share one object. The method name is put together from the column: column "x" calls
// "Lista_x", and the service must have a method for each combo's key.
Variant frmURIva::lista(std::string_view colonna) {
    if (!i_objIndMTS.holdsObject()) i_objIndMTS = service("ORVIndMTS_clsIndMTS");
    std::vector<Variant> args{byRef(transazione()), byRef(infoSystem())};
    return call(i_objIndMTS, "Lista_" + std::string(colonna), args);
}

// Every wrapper's settings, the free indicators and the pages shown.
void frmURIva::ImpostaClassiVisuali() {
    // The toolbar first; the header frame is its container where the layout has one.
    Control* header = find(kTesta);
    ImpostaBarra(header ? latebound::asVariant(header) : Variant::nothing());
    Variant info = infoSystem();
    Variant status = Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&control("staBarraStato")))));
    Variant tab = Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&control("tabCodiciIVA")))));
    Variant libs = librerie();
    Variant defs(CreateObject("ORVIndMTS.clsDefIndicatoriLiberi"));
    {
        std::vector<Variant> args{Variant(info.holdsObject() ? CStr(getProperty(info, "CodAzienda")) : std::string()), Variant("CA_IVA"), byRef(libs)};
        // The count is kept in the form because it is used twice: below, where a count under 1
        // hides page 4, and in DopoModuli, which runs later. Without a session object the company
        // code is passed as an empty string.
        i_lngNumIndicatoriLiberi = CLng(call(defs, "NumeroIndicatori", args));
    }
    auto defText = [&](const char* member, std::string_view c) {
        std::vector<Variant> args{Variant("CA_IVA"), Variant(std::string(c))};
        return CStr(call(defs, member, args));
    };
    // The domains' parameter service of the session's libraries.
    const Variant zeri = service("ORVParametriMTS_clsParametriMTS");
    for (const Field& f : kVatFields) {
        // Labels get none of the field settings. The two labels of the free indicators are the
        // exception, and they are set from their field's pass further down.
        if (f.kind == Kind::Label || !f.hasWrapper()) continue;
        Ref<FieldWrapper> w = cv(f.control);
        Variant o = asObject(w);
        letProperty(o, "CampoDatabase", Variant(true));
        setProperty(o, "BarraStato", status);
        setProperty(o, "ControlloTab", tab);
        letProperty(o, "NumeroTab", Variant(f.tab()));
        if (f.kind == Kind::Combo) {
            // Each combo asks the service for its own list here, so the load makes one list call
            // per combo.
            letProperty(o, "OpzioneLista", Variant(f.listOption));
            setProperty(o, "Lista", lista(f.key));
        }
        letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        if (f.kind == Kind::Text) {
            const bool number = f.text == Text::Percent || f.text == Text::Amount;
            if (f.text == Text::Percent) letProperty(o, "NumDecimali", Variant(int16_t{2}));
            if (f.text == Text::Amount) {
                // This object is made at the start of CreaClassiVisuali, so the wrappers have to
                // be created before this method runs. If it is missing, the amount field goes
                // without currency data instead of failing.
                if (i_clsDatiValuta.holdsObject()) setProperty(o, "DatiValuta", i_clsDatiValuta);
                letProperty(o, "OpzioneValuta", Variant(int16_t{0}));
            }
            // The same column and the same field serve both directions: what the user typed
            // filters the lookup on that column, and the chosen row's value of that column comes
            // back into the field.
            if (lookupField(f)) {
                const std::string key(f.lookup.column);
                letProperty(o, "GestioneCorrelataAbilitata", Variant(true));
                letProperty(o, "ColonnaGestioneCorrelata", Variant(key));
                letProperty(o, "LookUpAbilitata", Variant(true));
                letProperty(o, "ColonnaRitornoLookUp", Variant(key));
                letProperty(o, "CampoRitornoLookUp", Variant(std::string(f.key)));
                letProperty(o, "ColonnaFiltroLookUp", Variant(key));
                letProperty(o, "CampoFiltroLookUp", Variant(std::string(f.key)));
                letProperty(o, "TabellaLookUp", Variant(std::string(f.lookup.table)));
            }
            if (f.length > 0) letProperty(o, "MaxLunghezza", Variant(int32_t{f.length}));
            const int32_t tipo = f.text == Text::Percent ? 2 : f.text == Text::Amount ? 20 : f.text == Text::Date ? 4 : 0;
            letProperty(o, "TipoDato", Variant(tipo));
            if (number) {
                letProperty(o, "Allineamento", Variant(int16_t{1}));
                // Three integer places and the two decimals set above let a percentage reach
                // 100.00. Both branches are written as int16_t so that the conditional keeps that
                // type; with plain literals it would be an int, a narrowing that the braces do not
                // allow.
                letProperty(o, "NumInteri", Variant(int16_t{f.text == Text::Amount ? int16_t{13} : int16_t{3}}));
            }
            const bool code = f.text == Text::Code;
            letProperty(o, "OpzioneA", Variant(int16_t{f.text == Text::Amount ? int16_t{1} : int16_t{0}}));
            letProperty(o, "OpzioneB", Variant(int16_t{f.text == Text::Amount ? int16_t{1} : int16_t{0}}));
            letProperty(o, "OpzioneC", Variant(int16_t{code ? int16_t{1} : int16_t{0}}));
            letProperty(o, "OpzioneD", Variant(int16_t{0}));
            // Only fields that name a domain ask the parameter service for a fill width; the
            // others keep the wrapper's own setting.
            if (!f.zeroFill.empty()) {
                std::vector<Variant> args{Variant(std::string(f.zeroFill)), byRef(transazione())};
                letProperty(o, "ZeriRiempimento", Variant(CLng(call(zeri, "NumZeriRiempimento", args))));
            }
        }
        letProperty(o, "Enabled", Variant(f.text != Text::Description));
        std::string etichetta(f.label), tip(f.hint);
        // The free indicators take their texts from the indicator definitions by column, so the
        // label and hint of the catalogue rows are replaced for these two fields.
        if (f.control == "txtind_libero1" || f.control == "txtind_libero2") {
            etichetta = defText("DescrizioneBreve", f.key);
            tip = defText("DescrizioneLunga", f.key);
        }
        letProperty(o, "Etichetta", Variant(etichetta));
        letProperty(o, "NomeCampo", Variant(std::string(f.nomeCampo())));
        letProperty(o, "DescrizioneCampo", Variant(etichetta));
        letProperty(o, "ToolTip", Variant(tip));
        if (f.control == "txtind_libero1" || f.control == "txtind_libero2") {
            Variant label = asObject(cv(f.control == "txtind_libero1" ? "lblind_libero1" : "lblind_libero2"));
            letProperty(label, "Caption", Variant(defText("DescrizioneBreve", f.key)));
            // The short description decides whether the indicator shows at all. An empty one hides
            // the label, and the next line copies that state to the text box, so the two cannot
            // differ. The caption must be set before this test because it is read back from the
            // label.
            letProperty(label, "Visible", Variant(!CStr(getProperty(label, "Caption")).empty()));
            letProperty(o, "Visible", getProperty(label, "Visible"));
        }
    }
    auto& pages = control<TabControl>("tabCodiciIVA");
    if (i_lngNumIndicatoriLiberi < 1) pages.page(4).visible = false;
    Variant app = service("ParametriAppMTS_clsParametriAppMTS");
    std::vector<Variant> agricolaArgs{byRef(transazione()), byRef(infoSystem())};
    const Variant agricola = call(app, "GestioneIvaAgricola", agricolaArgs);
    // Only a genuine Boolean True shows the page. An empty or numeric answer, even a nonzero
    // number, hides it.
    pages.page(1).visible = agricola.type() == VarType::Boolean && agricola.asBool();
    pages.page(3).visible = false;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    std::vector<Variant> args{Variant("REGIVAVIAG"), byRef(infoSystem())};
    // The object test stands first, so a session without this service counts as one without the
    // module and no call is tried on nothing.
    const bool viaggi = util.holdsObject() && CBool(call(util, "ModuloAttivo", args));
    pages.page(2).visible = viaggi;
    // The active module shows page 2 and takes this list away. In the other case the list is not
    // touched, so its visibility stays as it was.
    if (viaggi) cv("cboind_74ter")->control().setVisible(false);
}

void frmURIva::ImpostaDipendenze() {
    // Both ends of a pair are looked up as wrappers, so all of them must exist by now. The pairs
    // form chains: txtprc_indetraibile leads to chkflg_iva_esente, that one to txtcod_iva_vent,
    // and that one to cboind_74ter. Handlers are connected only after the whole table is
    // registered.
    for (const auto& [master, dependent] : kDipendenze) cv(master)->AggiungiDipendente(cv(dependent), "");
    connectHandlers();
}

// Each wrapper's events to the form's handlers of that field.
void frmURIva::connectHandlers() {
    auto has = [](std::span<const std::string_view> list, std::string_view c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    for (const Field& f : kVatFields) {
        if (f.kind == Kind::Label || !f.hasWrapper()) continue;
        Ref<FieldWrapper> w = cv(f.control);
        auto sink = make<HandlerSink>();
        // The name is copied into a string because the handlers below capture it by value and run
        // long after this pass of the loop has ended.
        const std::string c(f.control);
        // The sink is keyed by event number, and that number is asked of the wrapper at hand, so
        // each handler is filed under the number its own wrapper raises.
        auto own = [&](WrapperEvent e) { return w->numbers(e).own; };
        if (f.kind == Kind::Text && f.control != "txtdes_tipo_merce")
            sink->on(own(WrapperEvent::ValidazioneCampo), "Validazionecampo", [this, c](std::span<Variant> a) { Validazionecampo(c, a[0]); });
        if (lookupField(f)) {
            sink->on(own(WrapperEvent::Decodifica), "Decodifica", [this, c](std::span<Variant> a) { Decodifica(c, a[0]); });
            sink->on(own(WrapperEvent::EventoLookUpInizializza), "EventoLookUpInizializza",
                     [this, c](std::span<Variant> a) { EventoLookUpInizializza(c, a[0]); });
            sink->on(own(WrapperEvent::EventoLookUpImpostaFiltro), "EventoLookUpImpostaFiltro",
                     [this, c](std::span<Variant> a) { EventoLookUpImpostaFiltro(c, a[0]); });
            sink->on(own(WrapperEvent::EventoLookUpFine), "EventoLookUpFine",
                     [this, c](std::span<Variant> a) { EventoLookUpFine(c, a[0], a[1]); });
        }
        // Being a dependent is not enough to get this handler: cboind_74ter stands in kDipendenze
        // but not in kAggiornati, so nothing is connected here for its update.
        if (has(kAggiornati, f.control))
            sink->on(own(WrapperEvent::AggiornamentoDaDipendenza), "AggiornamentoDaDipendenza",
                     [this, c](std::span<Variant> a) { AggiornamentoDaDipendenza(c, CStr(a[0])); });
        struct After {
            std::string_view control;
            void (frmURIva::*handler)();
        };
        // A field has at most one row here. To answer the change of a further field, add a row;
        // fields without one raise the event with no handler of this form.
        static constexpr After kDopo[] = {
            {"txtprc_iva", &frmURIva::cvtxtprc_iva_DopoModificato},
            {"txtprc_indetraibile", &frmURIva::cvtxtprc_indetraibile_DopoModificato},
            {"cboind_tipo_iva", &frmURIva::cvcboind_tipo_iva_DopoModificato},
            {"cboind_dich_per", &frmURIva::cvcboind_dich_per_DopoModificato},
            {"chkflg_stp_dich_int", &frmURIva::cvchkflg_stp_dich_int_DopoModificato},
            {"chkflg_agricola", &frmURIva::cvchkflg_agricola_DopoModificato},
            {"txtprc_forf_agr_con", &frmURIva::cvtxtprc_forf_agr_con_DopoModificato},
            {"cboind_agricola_ven", &frmURIva::cvcboind_agricola_ven_DopoModificato},
        };
        for (const After& d : kDopo)
            if (d.control == f.control)
                sink->on(own(WrapperEvent::DopoModificato), "DopoModificato", [this, h = d.handler](std::span<Variant>) { (this->*h)(); });
        if (f.control == "txtprc_iva")
            sink->on(own(WrapperEvent::LostFocus), "LostFocus", [this](std::span<Variant>) { cvtxtprc_iva_LostFocus(); });
        if (f.control == "txtcod_iva")  // the key's detail keys: nothing to set on this form
            sink->on(own(WrapperEvent::ImpostaChiaviDettaglioDipendente), "ImpostaChiaviDettaglioDipendente", [](std::span<Variant>) {});
        // One sink serves one wrapper and is connected once, after its handlers have all been
        // added.
        w->events().connect(query<IUnknown>(sink));
    }
}

// After the module tests: the two agricultural lists shown in full, page 4 when free indicators exist.
void frmURIva::DopoModuli() {
    // The lists were already filled by ImpostaClassiVisuali; they are loaded again here because
    // the result of the module tests is known only now.
    ricaricaLista("cboind_agricola_ven", false);
    ricaricaLista("cboind_agricola_acq", false);
    if (i_lngNumIndicatoriLiberi != 0) control<TabControl>("tabCodiciIVA").page(4).visible = true;
}

void frmURIva::Form_Unload(int16_t& Cancel) {
    // The form lets go of its services and of both arrays, and with them of the wrapper references
    // the array holds, before the template's unload runs. Code called from that unload can
    // therefore no longer count on these members.
    i_objDecodifiche = i_rsDecodifica = i_objIndMTS = i_clsDatiValuta = Variant::nothing();
    i_aobjClassiVisuali = i_avntCampiClassiVisuali = Variant();
    MaintenanceForm::Form_Unload(Cancel);
}

}  // namespace orv::vatcodes
