// The related programs of a print/processing form's fields: the program the
// menu tables name for the component and control (the highest level first),
// created by ProgID and started through IUserObject with the form as its
// callback and the field's key (while macros run, with a macro descriptor of
// its own that the activator must admit); the code chosen there comes back
// into the calling field, and a program opened from the related-programs band
// gives its tool back when it closes. The component and the control name are
// bound in the menu query, never spliced into it.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"
#include "suite/interfaces/started_descriptor.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::asVariant;
using latebound::byRef;
using latebound::callWith;
using latebound::first;

namespace {

constexpr int32_t kNessunaGestione = static_cast<int32_t>(0x800413BA);
constexpr int32_t kNessunInserimento = static_cast<int32_t>(0x80041DB7);
constexpr int32_t kRitornoAnnullato = 2;  // the bit of the return flags: nothing was chosen

constexpr const char* kSqlCorrelata =
    "SELECT SY_QUERY_LOOKUP.cod_subvoce, SY_SUBVOCE.cod_userservice, SY_SUBVOCE.des_parametri_bs, "
    "SY_SUBVOCE.des_parametri_us, SY_SUBVOCE.ind_tipo_elab, SY_SUBVOCE.des_rpt, SY_SUBVOCE.des_parametri_rpt, "
    "SY_SUBVOCE.txt_where_rpt, SY_QUERY_LOOKUP.num_livello FROM SY_SUBVOCE,SY_QUERY_LOOKUP "
    "WHERE SY_SUBVOCE.cod_subvoce = SY_QUERY_LOOKUP.cod_subvoce AND SY_QUERY_LOOKUP.cod_userservice = ? "
    "AND SY_QUERY_LOOKUP.cod_controllo = ? AND SY_QUERY_LOOKUP.des_personalizza = '0' "
    "ORDER BY SY_QUERY_LOOKUP.num_livello DESC";

}  // namespace

void PrintJobForm::RicercaGestioneCorrelata(const Variant& edit) {
    std::string controllo;
    const std::string componente(d_.component);
    try {
        Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
        controllo = CStr(getProperty(edit, "Name"));
        // The key the program opens on: the value of the field the control's first pair names.
        SafeArray chiavi(VarType::Variant);
        if (const auto correlati = campiCorrelati(controllo); !correlati.empty()) {
            chiavi = SafeArray(0, 0);
            for (const CampoRegistrato& c : campiRegistrati())
                if (c.parametro == correlati.front().campo && c.wrapper) {
                    chiavi.set(0, c.wrapper->Valore());
                    break;
                }
        }
        Variant rsv = callWith(menu, "ApriRsSistema",
                               {byRef(tr_), Variant(kSqlCorrelata), Variant(SafeArray::of({Variant(componente), Variant(controllo)}))});
        auto rs = rsv.asObject<ado::Recordset>();
        if (!rs || rs->Eof()) {
            ask(kNessunaGestione, forms::mb::OKOnly,
                "SY_QUERY_LOOKUP  (cod_userservice:'" + componente + "' cod_controllo:'" + controllo + "' des_personalizza:'0')");
            return;
        }
        auto field = [&](const char* name) { return vb::textOf(rs->Fields(Variant(name)).Value()); };
        // With macros the program gets a descriptor of its own, which the
        // activator must admit; refused, nothing is created or started.
        const std::string programma = field("cod_userservice");
        std::optional<Variant> descrittore =
            macro::descrittoreChiamato(info_, vbaGest_, service("ORVVBAIdeManager_clsVBA_Activator"), service("ORVSystem_clsVbaSystem"),
                                       programma);
        if (!descrittore) return;
        i_objGestioneRichiamata = Variant(CreateObject(programma));
        Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), fmt = service("ORVFormattazioni_clsFormattazioni");
        auto collezione = [&](const char* colonna) {
            Variant t(field(colonna));
            if (fmt.holdsObject()) t = callWith(fmt, "FormattazioneStatica", {byRef(t), Variant(int16_t{0})});
            return callWith(util, "DecodificaParametri", {t});
        };
        Variant parametriUs = collezione("des_parametri_us"), parametriRpt = collezione("des_parametri_rpt");
        Variant valori(std::move(chiavi)), bag = Variant::nothing();
        Variant program = i_objGestioneRichiamata;
        Ref<forms::Form> keep(this);
        callWith(program, "AvviaGestioneRichiamata",
                 {asVariant(this), Variant(caption()), byRef(rsv), edit, Variant(field("ind_tipo_elab")), byRef(valori),
                  byRef(libraries_), Variant(field("des_rpt")), Variant(field("txt_where_rpt")), parametriRpt, parametriUs,
                  byRef(bag), *descrittore});
    } catch (const ComError& e) {
        setEnabled(true);
        if (e.number() == kNessunInserimento) return;
        Variant n(e.number());
        std::string testo = e.description();
        if (Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS"); svc.holdsObject())
            testo = vb::textOf(callWith(svc, "TestoMessaggio", {byRef(n), Variant(e.description())}));
        forms::MsgBox(testo + " (" + componente + ".RicercaGestioneCorrelata cod_controllo:'" + controllo + "'",
                      forms::mb::OKOnly | forms::mb::Exclamation, caption());
    }
}

void PrintJobForm::RitornaCampoChiamante(const Variant& edit, const Variant& recordsets, int32_t risultatoF8) {
    if (risultatoF8 & kRitornoAnnullato) {  // nothing chosen: the return alone is done
        Variant done(true);
        i_Stato->OperazioneEseguita(forms::operazione::Ritorno, done);
        return;
    }
    if (!edit.holdsObject()) return;
    Ref<ado::Recordset> rs = first(recordsets);
    if (!rs) return;
    const std::string controllo = CStr(getProperty(edit, "Name"));
    for (const CampoColonna& c : campiCorrelati(controllo)) {
        if (c.campo.empty() || c.colonna.empty()) continue;
        for (const CampoRegistrato& r : campiRegistrati()) {
            if (r.parametro != c.campo || !r.wrapper) continue;
            if (rs->Bof() || rs->Eof()) continue;
            r.wrapper->setValore(rs->Fields(Variant(c.colonna)).Value());
        }
    }
}

// The form opens nothing from the related-programs band itself, so a program
// that closes may name a tool the form never recorded, or one its band does not
// hold: neither is an error. The toolbar wrapper gives a band's tool back.
void PrintJobForm::RitornaAToolbarChiamante(const Variant& tool) {
    const std::string nome = CStr(getProperty(tool, "Name"));
    if (i_colGestCollAttive.holdsObject() && CBool(callWith(i_colGestCollAttive, "Esiste", {Variant(nome)})))
        callWith(i_colGestCollAttive, "Remove", {Variant(nome)});
    for (const auto& band : control<forms::Toolbar>("ActGestione").bands())
        for (const auto& t : band.tools)
            if (band.name == maintenance::kBandaCorrelati && t->name == nome) {
                cvActGest().enable(nome, true, maintenance::kBandaCorrelati);
                return;
            }
}

}  // namespace orv::printjob

namespace orv::printjob {

std::vector<MemberInfo> relatedProgramMembers() {
    using T = PrintJobForm;
    using VT = orv::VarType;
    using forms::Form;
    auto self = [](Form& f) -> T& { return static_cast<T&>(f); };
    Members<Form> m("PrintJobForm", "", Guid{}, Guid{});
    m.method("RicercaGestioneCorrelata", {param("a_clsEdit")}, VT::Empty, [self](Form& f, CallArgs& a) {
        self(f).RicercaGestioneCorrelata(a[0].deref());
        return Variant();
    });
    for (const char* name : {"RitornaCampoChiamante", "IUserCallback_RitornaCampoChiamante"})
        m.method(name, {param("a_clsEdit"), byRefParam("a_avntRecordset"), param("a_intRisultatoF8", VT::Integer), optParam("a_objObjectParam")},
                 VT::Empty, [self](Form& f, CallArgs& a) {
                     self(f).RitornaCampoChiamante(a[0].deref(), a[1].deref(), CLng(a[2]));
                     return Variant();
                 });
    for (const char* name : {"StatoChiamanteZoom", "IUserCallback_StatoChiamanteZoom"})
        m.method(name, {param("a_enOperazione", VT::Integer), optByRefParam("a_vntExtra")}, VT::Empty, [self](Form& f, CallArgs& a) {
            self(f).StatoChiamanteZoom(CInt(a[0]));
            return Variant();
        });
    for (const char* name : {"AbilChiamanteZoom", "IUserCallback_AbilChiamanteZoom"})
        m.method(name, {param("a_blnAbilita", VT::Boolean), optByRefParam("a_vntExtra")}, VT::Empty, [self](Form& f, CallArgs& a) {
            self(f).AbilChiamanteZoom(CBool(a[0]));
            return Variant();
        });
    for (const char* name : {"ChiusuraUser", "IUserCallback_ChiusuraUser"})
        m.method(name,
                 {param("a_intTabGriglia", VT::Integer), param("a_intSessioneUser", VT::Integer),
                  optByRefParam("a_intIndElab", VT::Integer, Variant(int16_t{0}))},
                 VT::Empty, [self](Form& f, CallArgs& a) {
                     self(f).ChiusuraUser(CInt(a[2]));
                     return Variant();
                 });
    for (const char* name : {"RitornaAToolbarChiamante", "IUserCallback_RitornaAToolbarChiamante"})
        m.method(name, {param("a_objTool"), optByRefParam("a_avntRecordset"), optParam("a_vntExtra")}, VT::Empty,
                 [self](Form& f, CallArgs& a) {
                     self(f).RitornaAToolbarChiamante(a[0].deref());
                     return Variant();
                 });
    // The rest of the caller's interface that a program this form starts may call: the
    // bookmark kept and handed back, the modified-on-insert flag (never set: this form
    // inserts nothing), and the members that do nothing here, under both names but for
    // Inizializza, whose own name is the form's set-up.
    for (const char* name : {"AssegnaBookmark", "IUserCallback_AssegnaBookmark"})
        m.method(name, {param("a_vntBookmark")}, VT::Empty, [self](Form& f, CallArgs& a) {
            self(f).i_vntBookmark = a[0].deref();
            return Variant();
        });
    for (const char* name : {"PrelevaBookmark", "IUserCallback_PrelevaBookmark"})
        m.method(name, {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).i_vntBookmark; });
    m.get("ModificatoSuInserimento", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ModificatoSuInserimento); });
    constexpr std::pair<const char*, size_t> kNessunaAzione[] = {
        {"Inizializza", 1},      {"Primo", 5},           {"Ultimo", 5},           {"Precedente", 5},
        {"Successivo", 5},       {"PrecedenteSuZoom", 2}, {"SuccessivoSuZoom", 2}, {"NuovoSuZoom", 2},
        {"CancellaSuZoom", 2},   {"Salva", 6},           {"PosizionaSu", 5},      {"Cancella", 5},
        {"SetUserAttivo", 2},    {"RitornaAGrigliaChiamante", 4}};
    for (const auto& [name, args] : kNessunaAzione) {
        std::vector<ParamInfo> p;
        for (size_t i = 0; i < args; ++i) p.push_back(optByRefParam("a" + std::to_string(i + 1)));
        const std::string own(name);
        for (const std::string& n : {own, "IUserCallback_" + own})
            if (n != "Inizializza") m.method(n, p, VT::Empty, [](Form&, CallArgs&) { return Variant(); });
    }
    // The company-range lookups by the handler names of the two range fields.
    for (const char* campo : {"txtcod_azienda_da", "txtcod_azienda_a"}) {
        auto wrapper = [self, campo = std::string(campo)](Form& f) -> forms::FieldWrapper& {
            for (const PrintJobForm::CampoRegistrato& c : self(f).campiRegistrati())
                if (c.wrapper && c.wrapper->Name() == campo) return *c.wrapper;
            throw vbError(vberr::InvalidCall, "la finestra non ha il campo " + campo);
        };
        const std::string cv = std::string("cv") + campo;
        m.method(cv + "_EventoLookUpInizializza", {byRefParam("objLookUp")}, VT::Empty, [self](Form& f, CallArgs& a) {
            self(f).EventoLookUpInizializzaAzienda(a[0].deref());
            return Variant();
        });
        m.method(cv + "_EventoLookUpImpostaFiltro", {byRefParam("objLookUp")}, VT::Empty, [self, wrapper](Form& f, CallArgs& a) {
            self(f).EventoLookUpImpostaFiltroAzienda(wrapper(f), a[0].deref());
            return Variant();
        });
        m.method(cv + "_EventoLookUpFine", {byRefParam("objLookUp"), param("intRisultato", VT::Integer), optByRefParam("Cancel")},
                 VT::Empty, [self, wrapper](Form& f, CallArgs& a) {
                     self(f).EventoLookUpFineAzienda(wrapper(f), a[0].deref(), CInt(a[1]));
                     return Variant();
                 });
    }
    ClassInfo built = m.build();
    return built.membersToJoin();
}

}  // namespace orv::printjob
