// The late-bound members of a maintenance form: its public members, the
// suite's IUserCallback (every program it starts calls it back) and ISinc.
#include <map>
#include <memory>

#include "forms/common/late_binding.h"
#include "forms/maintenance/maintenance_form.h"
#include "forms/maintenance/user_callback.h"

namespace orv::maintenance {
using namespace latebound;

namespace {

using VT = orv::VarType;
using M = MaintenanceForm;
using forms::Form;

// An empty Variant, which is what the assignments and the methods declared VT::Empty in this table
// answer.
Variant none() { return Variant(); }
// The rows are typed on the base Form so that they can be joined with the rows of every form. The
// cast does not check the object, so these rows may be run on a MaintenanceForm alone.
M& self(Form& f) { return static_cast<M&>(f); }

// A Boolean or text member that reads and writes a field of the form.
template <class T>
void field(Members<Form>& m, const char* name, VT type, T M::*member) {
    // The member pointer is captured by value because the row outlives this call. The form arrives
    // with each access, so one row serves every instance that shares the table.
    m.get(name, {}, type, [member](Form& f, CallArgs&) { return Variant(self(f).*member); });
    // The conversion is picked at compile time from T: Booleans through CBool, text through CStr,
    // numbers through CLng and then narrowed to the member's own width. The declared `type` is a
    // separate argument that nothing here compares with T, so a new row must keep the two in
    // agreement.
    m.let(name, {param("v", type)}, [member](Form& f, CallArgs& a) {
        if constexpr (std::is_same_v<T, bool>)
            self(f).*member = vb::CBool(a[0]);
        else if constexpr (std::is_same_v<T, std::string>)
            self(f).*member = vb::CStr(a[0]);
        else
            self(f).*member = static_cast<T>(vb::CLng(a[0]));
        return none();
    });
}
// Exposes a Variant member for reading and for both kinds of assignment.
void object(Members<Form>& m, const char* name, Variant M::*member) {
    m.get(name, {}, VT::Variant, [member](Form& f, CallArgs&) { return self(f).*member; });
    // deref follows a by-reference argument to its value, so the member holds that value and not a
    // link to the caller's variable.
    auto store = [member](Form& f, CallArgs& a) {
        self(f).*member = a[0].deref();
        return none();
    };
    // The same store is registered twice because a late-bound caller may assign with or without
    // Set. With one row alone, the other form of assignment would find no member.
    m.let(name, {param("v")}, store);
    m.set(name, {param("v")}, store);
}
// The start mode flags live in the state manager.
void mode(Members<Form>& m, const char* name, bool forms::clsGestStato::*flag) {
    // The flag is a member of the state manager, reached through the form at each access, so the
    // form must already have its state manager when one of these properties is used.
    m.get(name, {}, VT::Boolean, [flag](Form& f, CallArgs&) { return Variant((*self(f).stato()).*flag); });
    m.let(name, {param("v", VT::Boolean)}, [flag](Form& f, CallArgs& a) {
        (*self(f).stato()).*flag = vb::CBool(a[0]);
        return none();
    });
}
// Callbacks the form accepts and does nothing with.
void ignored(Members<Form>& m, const std::string& name, size_t args) {
    // Builds the parameters a1, a2 and so on, all optional and by reference. With args = 2 the row
    // takes a1 and a2, and a caller may leave out either one.
    std::vector<ParamInfo> p;
    for (size_t i = 0; i < args; ++i) p.push_back(optByRefParam("a" + std::to_string(i + 1)));
    m.method(name, std::move(p), VT::Empty, [](Form&, CallArgs&) { return none(); });
}
// An omitted argument becomes a null pointer, which lets the record operations tell "not asked
// for" from an empty value. Otherwise the pointer is to the argument slot itself, so what the
// method writes there goes into the call's arguments. It is valid only during the call.
Variant* optionalSlot(CallArgs& a, size_t i) { return a.given(i) ? &a[i] : nullptr; }
// The prefix keeps callback names apart from the form's own. Salva, for example, is both a method
// of the form with two parameters and a callback with six, and without the prefix the two rows
// would share one name.
std::string cb(const char* name) { return std::string(kUserCallbackPrefix) + name; }

}  // namespace

// Builds the framework's own rows with a temporary builder and appends them to the rows common to
// all forms. The class name and empty identifiers given to the builder do not reach the result,
// since only its rows are taken; info() supplies the real form name.
std::vector<MemberInfo> maintenanceMembers() {
    Members<Form> m("MaintenanceForm", "", Guid{}, Guid{});
    // ---- Set-up and start properties
    m.method("Inizializza",
             {param("a_strSubVoce", VT::String), byRefParam("a_objLibraries"), byRefParam("a_colParametriUs"),
              optByRefParam("a_objVbaGest", VT::Variant, Variant::nothing()), optByRefParam("a_objVBIva", VT::Variant, Variant::nothing())},
             VT::Empty, [](Form& f, CallArgs& a) {
                 // The last four arguments are passed as the slots themselves, because the set-up
                 // takes them by non-const reference and may store back into them. The two
                 // optional ones default to Nothing, so there is a slot even when the caller omits
                 // them.
                 self(f).Inizializza(vb::CStr(a[0]), a[1], a[2], a[3], a[4]);
                 return none();
             });
    m.method("PostLoad", {}, VT::Empty, [](Form& f, CallArgs&) { self(f).PostLoad(); return none(); });
    field(m, "VBAEnabled", VT::Boolean, &M::VBAEnabled);
    field(m, "AvvioNuovo", VT::Boolean, &M::AvvioNuovo);
    field(m, "i_blnUserLoaded", VT::Boolean, &M::i_blnUserLoaded);
    field(m, "i_blnGestioneCorrelataSalvata", VT::Boolean, &M::i_blnGestioneCorrelataSalvata);
    field(m, "i_blnCorrelataSincrona", VT::Boolean, &M::i_blnCorrelataSincrona);
    field(m, "i_iGrigliaCorrente", VT::Integer, &M::i_iGrigliaCorrente);
    field(m, "i_iFormCorrente", VT::Integer, &M::i_iFormCorrente);
    field(m, "i_intRisultatoF8", VT::Long, &M::i_intRisultatoF8);
    field(m, "GrigliaZoom", VT::String, &M::GrigliaZoom);
    field(m, "WhereFissa", VT::String, &M::WhereFissa);
    field(m, "UsaUltimeImpoStampa", VT::Boolean, &M::UsaUltimeImpoStampa);
    field(m, "EseguitaAlmenoUnaStampa", VT::Boolean, &M::EseguitaAlmenoUnaStampa);
    // This name and Bookmark share one field, as do the callbacks AssegnaBookmark and
    // PrelevaBookmark further down. A value stored through one is what the others read.
    object(m, "i_vntBookmark", &M::i_vntBookmark);
    object(m, "Bookmark", &M::i_vntBookmark);
    // A second pair of names over one field: assigning UserCallBack replaces what
    // i_objUserCallBack returns.
    object(m, "i_objUserCallBack", &M::i_objUserCallBack);
    object(m, "UserCallBack", &M::i_objUserCallBack);
    object(m, "CampoChiamante", &M::CampoChiamante);
    object(m, "GrigliaChiamante", &M::GrigliaChiamante);
    object(m, "ParametriReport", &M::ParametriReport);
    object(m, "ParametriUs", &M::ParametriUs);
    // Has a reader and no assignment row, so late-bound callers can look at the object but not
    // replace it.
    m.get("i_objAvvioStampa", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_objAvvioStampa; });
    m.get("i_objVoip", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_objVoip; });
    m.get("ValoriChiave", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).ValoriChiave; });
    m.let("ValoriChiave", {param("a_avntValoriChiave")}, [](Form& f, CallArgs& a) {
        // The test comes before the assignment, so a refused value leaves the earlier keys in
        // place. Assigning the text "A1" raises a type mismatch; an array is stored.
        if (!a[0].deref().isArray()) throw vbError(vberr::TypeMismatch, "ValoriChiave");
        self(f).ValoriChiave = a[0].deref();
        return none();
    });
    // The four start modes are flags of the state manager, not copies in the form, so a change
    // made here is seen at once by whatever reads that manager.
    mode(m, "Zoom", &forms::clsGestStato::zoom);
    mode(m, "Richiamata", &forms::clsGestStato::richiamata);
    mode(m, "RichiamataDaToolbar", &forms::clsGestStato::richiamataDaToolbar);
    mode(m, "RichiamataDaGriglia", &forms::clsGestStato::richiamataDaGriglia);
    m.get("IndTipoElab", {}, VT::String, [](Form& f, CallArgs&) { return Variant(self(f).IndTipoElab); });
    // Assignment goes through the form's setter, not straight to the field as field() would do.
    // Keep it so, or the setter's own work is skipped.
    m.let("IndTipoElab", {param("a_strNuovoValore", VT::String)}, [](Form& f, CallArgs& a) { self(f).setIndTipoElab(vb::CStr(a[0])); return none(); });
    m.get("NomeReport", {}, VT::String, [](Form& f, CallArgs&) { return Variant(self(f).NomeReport); });
    m.let("NomeReport", {param("a_strNuovoValore", VT::String)}, [](Form& f, CallArgs& a) {
        // Null is turned into empty text first, because converting Null to a string is an error in
        // Visual Basic terms. A caller may therefore pass a Null database column as the report
        // name.
        self(f).setNomeReport(a[0].deref().isNull() ? std::string() : vb::CStr(a[0]));
        return none();
    });
    // One handler for both Let and Set. It hands the argument on as received, without deref, and
    // leaves the storing to the form's setter.
    auto rights = [](Form& f, CallArgs& a) {
        self(f).setAbilitazioniProfiliUtenti(a[0]);
        return none();
    };
    m.get("AbilitazioniProfiliUtenti", {}, VT::Object, [](Form& f, CallArgs&) { return self(f).AbilitazioniProfiliUtenti(); });
    m.let("AbilitazioniProfiliUtenti", {byRefParam("v")}, rights);
    m.set("AbilitazioniProfiliUtenti", {byRefParam("v")}, rights);
    m.get("NomeComponente", {}, VT::String, [](Form& f, CallArgs&) { return Variant(std::string(self(f).descriptor().component)); });
    m.get("SubVoceGestione", {}, VT::String, [](Form& f, CallArgs&) { return Variant(self(f).SubVoceGestione()); });
    m.get("ORVLibraries", {}, VT::Object, [](Form& f, CallArgs&) { return self(f).Libraries(); });
    // Gives the state as a number, while i_Stato below hands out the state manager object itself.
    m.get("Stato", {}, VT::Integer, [](Form& f, CallArgs&) { return Variant(self(f).stato()->Stato()); });
    m.get("i_Stato", {}, VT::Object, [](Form& f, CallArgs&) { return Variant(self(f).stato()); });
    m.get("StatoOnOff", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(self(f).statoOnOff()); });
    // The same answer, 0, for every maintenance form; it does not depend on the form or its
    // descriptor.
    m.get("IndiceRecordsetGuidDocument", {}, VT::Integer, [](Form&, CallArgs&) { return Variant(int16_t{0}); });
    m.get("ProgQueryUtente", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(self(f).ProgQueryUtente); });
    m.get("CodQuery", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(self(f).CodQuery); });
    m.get("DesParametriQuery", {}, VT::String, [](Form& f, CallArgs&) { return Variant(self(f).DesParametriQuery); });
    // Worked out anew at each read from two services looked up by key in the libraries collection.
    // That collection starts as Nothing, so the property is of use only once the form has its
    // libraries.
    m.get("Versione", {}, VT::String, [](Form& f, CallArgs&) {
        Variant util = callWith(self(f).Libraries(), "Item", {Variant("ORVUtilitaMTS_clsUtilitaMTS")});
        Variant tr = callWith(self(f).Libraries(), "Item", {Variant("ORVTransazione_clsTransazione")});
        // The transaction is passed by reference, so the argument refers to the local `tr`, which
        // must stay alive until the call below returns.
        std::vector<Variant> args{byRef(tr)};
        return call(util, "GetApplicativoVersion", args);
    });
    m.get("i_arstRecord", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).recordArray(); });
    m.get("i_avntWarning", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_avntWarning; });
    m.let("i_avntWarning", {param("v")}, [](Form& f, CallArgs& a) { self(f).i_avntWarning = a[0].deref(); return none(); });
    object(m, "i_avntGestioniCorrelate", &M::i_avntGestioniCorrelate);
    m.get("i_colGestCollAttive", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_colGestCollAttive; });
    // ---- Record operations
    m.method("Sincronizza",
             {byRefParam("a_avntValoriChiave"), optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"),
              optParam("a_blnWarningBloccanti", VT::Boolean, Variant(true)), optByRefParam("a_objObjectParam", VT::Variant, Variant::nothing())},
             VT::Boolean, [](Form& f, CallArgs& a) {
                 // Errors and warnings go in as null when the caller omits them, while the object
                 // parameter always has a slot, Nothing by default. Warnings block unless the
                 // caller passes False.
                 return Variant(self(f).Sincronizza(a[0], optionalSlot(a, 1), optionalSlot(a, 2), vb::CBool(a[3]), a[4]));
             });
    m.method("SincronizzaZoom",
             {byRefParam("a_avntRecordset"), param("a_avntValoriChiave"), optByRefParam("a_objObjectParam", VT::Variant, Variant::nothing()),
              optParam("a_blnImpostaStato", VT::Boolean, Variant(false))},
             VT::Empty, [](Form& f, CallArgs& a) {
                 // Here the optional object parameter comes before the Boolean, so a caller who
                 // wants the state set by position must skip or fill the third argument. The state
                 // is not set by default.
                 self(f).SincronizzaZoom(a[0], a[1], a[2], vb::CBool(a[3]));
                 return none();
             });
    m.method("Nuovo",
             {optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"), optParam("a_blnWarningBloccanti", VT::Boolean, Variant(true)),
              optByRefParam("a_objObjectParam", VT::Variant, Variant::nothing())},
             VT::Boolean, [](Form& f, CallArgs& a) {
                 // Follows the same convention as Sincronizza, but without keys, so each argument
                 // sits one position earlier: errors at 0, warnings at 1, blocking at 2, object
                 // parameter at 3.
                 return Variant(self(f).Nuovo(optionalSlot(a, 0), optionalSlot(a, 1), vb::CBool(a[2]), a[3]));
             });
    // A call without arguments saves with kSalvaRilettura and refresh on. A caller who wants no
    // re-read passes 0x08EF, that is 2287, instead of the default 0x18EF, 6383.
    m.method("Salva", {optParam("a_enSaveAction", VT::Long, Variant(kSalvaRilettura)), optParam("a_blnRefresh", VT::Boolean, Variant(true))},
             VT::Boolean, [](Form& f, CallArgs& a) { return Variant(self(f).Salva(vb::CLng(a[0]), vb::CBool(a[1]))); });
    m.method("Ripristina", {}, VT::Empty, [](Form& f, CallArgs&) { self(f).Ripristina(); return none(); });
    m.method("ApplicaDefaultSY_DEFUTE_SUBVOCE", {}, VT::Empty, [](Form& f, CallArgs&) { self(f).ApplicaDefaultSY_DEFUTE_SUBVOCE(); return none(); });
    m.method("AbilitaCampiChiave", {param("a_blnAbilita", VT::Boolean)}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).AbilitaCampiChiave(vb::CBool(a[0])); return none(); });
    // Without an argument the close is not forced.
    m.method("Lancia_Form_Unload", {optParam("a_blnForzaChiusuraSenzaAggiornamento", VT::Boolean, Variant(false))}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).Lancia_Form_Unload(vb::CBool(a[0])); return none(); });
    m.method("RicercaZoom", {byRefParam("a_avntArray"), param("a_lngRigaCorrente", VT::Long), param("a_strDesCvGriglia", VT::String)},
             VT::Empty, [](Form& f, CallArgs& a) {
                 self(f).RicercaZoom(a[0], vb::CLng(a[1]), vb::CStr(a[2]));
                 return none();
             });
    // ---- Query tools, the maintenance of a looked-up code, the document archive
    m.method("FineQueryBuilder", {}, VT::Empty, [](Form& f, CallArgs&) { self(f).FineQueryBuilder(); return none(); });
    // The first argument is accepted for the caller's sake and not used; the keys are the second
    // one, so they must stay at index 1 even when the first is omitted.
    m.method("LanciaQueryComboToolbarPost", {optParam("a_intRet", VT::Integer), byRefParam("a_avntValoriChiave")}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).LanciaQueryComboToolbarPost(a[1]); return none(); });
    m.method("RicercaGestioneCorrelata", {param("a_clsEdit")}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).RicercaGestioneCorrelata(a[0]); return none(); });
    m.get("ArchiviazioneGestita", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(self(f).ArchiviazioneGestita()); });
    m.get("ArchiviazioneGestitaEAbilitata", {}, VT::Boolean,
          [](Form& f, CallArgs&) { return Variant(self(f).ArchiviazioneGestitaEAbilitata()); });
    m.get("i_objElabOpzioni", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_objElabOpzioni; });
    m.get("i_objGestioneRichiamata", {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_objGestioneRichiamata; });
    // The wrapper of a field by its control's name (5 when the form has no such field).
    m.get("FieldWrapper", {param("a_strControllo", VT::String)}, VT::Object,
          [](Form& f, CallArgs& a) { return asVariant(self(f).wrapper(vb::CStr(a[0])).get()); });
    // ---- IUserCallback, in the interface's order, under the interface's prefix: a program this
    // form starts reaches them through the callback object (user_callback.h), never the form's own members.
    constexpr std::pair<const char*, size_t> kIgnored[] = {
        {"Inizializza", 1}, {"Successivo", 5}, {"Precedente", 5}, {"Salva", 6}, {"PosizionaSu", 5}, {"Cancella", 5},
        {"Ultimo", 5}, {"Primo", 5}, {"SuccessivoSuZoom", 2}, {"PrecedenteSuZoom", 2}, {"NuovoSuZoom", 2}, {"CancellaSuZoom", 2}};
    // Registers each name with its own argument count. {"Salva", 6} becomes the prefixed Salva
    // with a1 to a6, which does nothing, so a started program can make the call without an error
    // for a missing member.
    for (const auto& [name, args] : kIgnored) ignored(m, cb(name), args);
    // The extra argument is accepted but not handed on; StatoChiamanteZoom below treats its own in
    // the same way.
    m.method(cb("AbilChiamanteZoom"), {param("a_blnAbilita", VT::Boolean), optByRefParam("a_vntExtra")}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).AbilChiamanteZoom(vb::CBool(a[0])); return none(); });
    m.method(cb("StatoChiamanteZoom"), {param("a_enOperazione", VT::Integer), optByRefParam("a_vntExtra")}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).StatoChiamanteZoom(vb::CInt(a[0])); return none(); });
    // The result is declared Integer but widened to Long for the form's method. The fourth
    // argument is accepted and dropped.
    m.method(cb("RitornaCampoChiamante"),
             {param("a_clsEdit"), byRefParam("a_avntRecordset"), param("a_intRisultatoF8", VT::Integer), optParam("a_objObjectParam")},
             VT::Empty, [](Form& f, CallArgs& a) {
                 self(f).RitornaCampoChiamante(a[0], a[1], vb::CLng(a[2]));
                 return none();
             });
    ignored(m, cb("RitornaAGrigliaChiamante"), 4);
    // Only the tool reaches the form; the recordsets and the extra value are accepted and left
    // unused.
    m.method(cb("RitornaAToolbarChiamante"), {param("a_objTool"), optByRefParam("a_avntRecordset"), optParam("a_vntExtra")}, VT::Empty,
             [](Form& f, CallArgs& a) { self(f).RitornaAToolbarChiamante(a[0]); return none(); });
    // Of the three arguments only the last is used. When it is omitted the form receives 0.
    m.method(cb("ChiusuraUser"),
             {param("a_intTabGriglia", VT::Integer), param("a_intSessioneUser", VT::Integer), optByRefParam("a_intIndElab", VT::Integer, Variant(int16_t{0}))},
             VT::Empty, [](Form& f, CallArgs& a) { self(f).ChiusuraUser(vb::CInt(a[2])); return none(); });
    ignored(m, cb("SetUserAttivo"), 2);
    // Writes the field that the Bookmark property also exposes, so a started program and a
    // late-bound caller share one bookmark.
    m.method(cb("AssegnaBookmark"), {param("a_vntBookmark")}, VT::Empty, [](Form& f, CallArgs& a) {
        self(f).i_vntBookmark = a[0].deref();
        return none();
    });
    m.method(cb("PrelevaBookmark"), {}, VT::Variant, [](Form& f, CallArgs&) { return self(f).i_vntBookmark; });
    // ---- ISinc
    m.method("Sinc", {param("a_strCodice", VT::String), optParam("a_str2"), optParam("a_vnt3"), optParam("a_vnt4")}, VT::Variant,
             [](Form& f, CallArgs& a) { return self(f).Sinc(vb::CStr(a[0])); });
    // Must be a named object that lives through the loop below, which takes the rows out of it.
    ClassInfo built = m.build();
    // The rows common to all forms come first, and the framework's follow them. Keep this order
    // where a position in the table matters.
    std::vector<MemberInfo> rows = forms::formMembers();
    // The rows are moved, not copied, so `built` is of no further use after the loop.
    for (MemberInfo& r : built.membersToJoin()) rows.push_back(std::move(r));
    return rows;
}

}  // namespace orv::maintenance

namespace orv::maintenance {

// One member table per form class: the descriptor names it.
const ClassInfo& MaintenanceForm::info() const {
    // Keyed by the address of the descriptor, not by its name: forms built on the same descriptor
    // object share one table, while an equal copy at another address would get its own.
    // Descriptors must therefore stay at a fixed address while their forms are in use.
    static std::map<const MaintenanceDescriptor*, std::unique_ptr<ClassInfo>> tables;
    // The first request for a descriptor inserts a null pointer. Taking the slot by reference is
    // what lets the next line fill the map's entry itself.
    auto& t = tables[&d_];
    // Built on first use and reused afterwards. If building throws, the slot stays null and the
    // next call tries again.
    if (!t) t = std::make_unique<ClassInfo>(std::string(d_.formName), "", Guid{}, Guid{}, maintenanceMembers());
    // The reference stays good after later insertions, because the map owns each table through a
    // pointer and no entry is removed here.
    return *t;
}

}  // namespace orv::maintenance
