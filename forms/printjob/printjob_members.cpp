// The template's public members reachable by name, shared by every print/processing form.
#include "forms/printjob/printjob_form.h"

#include "forms/common/late_binding.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using forms::Form;

// Builds the table through which callers reach a print form's members by name instead of through
// its C++ type. Each row pairs a name and its parameter list with a lambda that casts the general
// Form to PrintJobForm, converts the incoming arguments and touches a field, a run option or a
// method. printJobMembers collects the rows common to these forms. printJobTable then joins them
// with the general form rows, the related-program rows and the rows of one concrete form, and
// wraps the result in the ClassInfo for that form. The lambdas hold no form of their own, so one
// table can serve any number of instances.
std::vector<MemberInfo> printJobMembers() {
    using T = PrintJobForm;
    using VT = orv::VarType;
    // The cast is not checked at run time, so these rows may only be joined to the table of a form
    // that really derives from PrintJobForm. The lambda captures nothing, which lets every row
    // keep its own copy after this function has returned.
    auto self = [](Form& f) -> T& { return static_cast<T&>(f); };
    // This builder only gathers rows: its empty GUIDs never reach the final table, because
    // printJobTable supplies the class name and dispatch identifier itself.
    Members<Form> m("PrintJobForm", "", Guid{}, Guid{});
    // The methods without arguments or result.
    addSteps<T>(m, {{"Lancia_Form_Unload", &T::Lancia_Form_Unload},
                    {"TrovataStampaDefinitiva", &T::TrovataStampaDefinitiva},
                    {"SalvaStatoControlli", &T::SalvaStatoControlli},
                    {"AggiornaIndiceComboToolbar", &T::AggiornaIndiceComboToolbar},
                    {"Delete_Xml_Default_Stampe_Elab", &T::Delete_Xml_Default_Stampe_Elab},
                    {"Load_Xml_Default_Stampe_Elab", &T::Load_Xml_Default_Stampe_Elab},
                    {"Save_Xml_Default_Stampe_Elab", &T::Save_Xml_Default_Stampe_Elab}});
    // The second argument is optional and by reference, so a launch may come with one argument or
    // with an object the form can work on in the caller's own variable.
    m.method("LanciaStampa", {param("a_enModalitaEsecuzioneStampa", VT::Long), optByRefParam("a_objObjectParam")}, VT::Empty,
             [self](Form& f, CallArgs& a) {
                 // Stands in when the caller leaves the second argument out. It must be declared
                 // outside the choice below, since bag is a reference and has to stay valid for
                 // the whole launch. With one argument, bag refers to this local and anything
                 // written to it is dropped on return; with two, it refers to the caller's
                 // Variant.
                 Variant local = Variant::nothing();
                 Variant& bag = a.given(1) ? a[1].deref() : local;
                 self(f).LanciaStampa(a[0].asLong(), bag);
                 // Every handler has to return a Variant, so members declared with an Empty result
                 // hand back a default one.
                 return Variant();
             });
    m.method("ChiusuraAnteprima", {param("a_intChiaveAnteprima", VT::Integer)}, VT::Empty, [self](Form& f, CallArgs& a) {
        self(f).ChiusuraAnteprima(CInt(a[0]));
        return Variant();
    });
    m.get("NumeroPagineStampate", {}, VT::Long, [self](Form& f, CallArgs&) { return Variant(self(f).NumeroPagineStampate); });
    // Reading and writing are separate rows under one name; a property with only a get row cannot
    // be assigned through this table.
    m.let("NumeroPagineStampate", {param("v", VT::Long)}, [self](Form& f, CallArgs& a) {
        self(f).NumeroPagineStampate = a[0].asLong();
        return Variant();
    });
    // The form's own state, read and written by name.
    auto flag = [&](const char* name, bool T::*member) {
        // The outer lambda captures by reference because it runs only inside this function. The
        // stored handlers outlive it, so they copy self and the member pointer instead; capturing
        // those by reference would leave them dangling.
        m.get(name, {}, VT::Boolean, [self, member](Form& f, CallArgs&) { return Variant(self(f).*member); });
        m.let(name, {param("v", VT::Boolean)}, [self, member](Form& f, CallArgs& a) {
            self(f).*member = CBool(a[0]);
            return Variant();
        });
    };
    flag("Terminato", &T::Terminato);
    flag("VBAEnabled", &T::VBAEnabled);
    m.get("NumeroCopieDefault", {}, VT::Integer, [self](Form& f, CallArgs&) { return Variant(self(f).NumeroCopieDefault); });
    // The declared type and the conversion go in pairs: Integer with CInt, Long with asLong,
    // Boolean with CBool, String with asString. Change both when a field changes type.
    m.let("NumeroCopieDefault", {param("v", VT::Integer)}, [self](Form& f, CallArgs& a) {
        self(f).NumeroCopieDefault = CInt(a[0]);
        return Variant();
    });
    m.get("DefaultBKG", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).DefaultBKG); });
    m.let("DefaultBKG", {param("v", VT::String)}, [self](Form& f, CallArgs& a) {
        self(f).DefaultBKG = a[0].asString();
        return Variant();
    });
    m.get("DefaultOutputMultipli", {}, VT::Long, [self](Form& f, CallArgs&) { return Variant(self(f).DefaultOutputMultipli); });
    m.let("DefaultOutputMultipli", {param("v", VT::Long)}, [self](Form& f, CallArgs& a) {
        self(f).DefaultOutputMultipli = a[0].asLong();
        return Variant();
    });
    m.get("ProgQueryUtente", {}, VT::Long, [self](Form& f, CallArgs&) { return Variant(self(f).ProgQueryUtente); });
    m.get("DesParametriQuery", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).DesParametriQuery); });
    // Read from the form's descriptor rather than from a field, and so offered without a let row.
    m.get("NomeComponente", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(std::string(self(f).descriptor().component)); });
    m.get("ElaborazioneAbilitata", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ElaborazioneAbilitata); });
    m.let("ElaborazioneAbilitata", {param("a_blnElaborazioneAbilitata", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).ElaborazioneAbilitata = CBool(a[0]);
        return Variant();
    });
    // The values kept in the run options, each under the run options' own name.
    for (const auto& [name, option] : {std::pair{"NomeStampante", "NomeStampante"}, std::pair{"DesProgramma", "DesQueryUte"}}) {
        // The option name is copied into a string that each handler then owns. The two names may
        // differ: reading or writing DesProgramma goes to the option DesQueryUte, while
        // NomeStampante goes to the option of the same name.
        const std::string key = option;
        m.get(name, {}, VT::String, [self, key](Form& f, CallArgs&) { return Variant(vb::textOf(self(f).opt(key))); });
        // The name is a plain character pointer, so it is turned into a string first; comparing it
        // directly would compare addresses and not text.
        m.let(name, {param(std::string(name) == "DesProgramma" ? "a_strDesProgramma" : "v", VT::String)},
              [self, key](Form& f, CallArgs& a) {
                  self(f).setOpt(key, Variant(a[0].asString()));
                  return Variant();
              });
    }
    // The option is held as a Variant and converted on reading as well as on writing. A number put
    // there by other means is still answered as a Boolean, and 1 assigned through the let row is
    // stored as True.
    m.get("SolaLettura", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(CBool(self(f).opt("SolaLettura"))); });
    m.let("SolaLettura", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).setOpt("SolaLettura", Variant(CBool(a[0])));
        return Variant();
    });
    // Assignment goes through the setter and not straight to a field, as it does for MultiAzi and
    // ElabGruppi. The matching get row for this name is added further down.
    m.let("BKG", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).setBKG(CBool(a[0]));
        return Variant();
    });
    m.let("MultiAzi", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).setMultiAzi(CBool(a[0]));
        return Variant();
    });
    // The value is written to the run options under the longer key CodiceSubvoce, while the get
    // row below asks the form's CodSubvoce method. Renaming the key here means checking what that
    // method reads.
    m.let("CodSubvoce", {param("v", VT::String)}, [self](Form& f, CallArgs& a) {
        self(f).setOpt("CodiceSubvoce", Variant(a[0].asString()));
        return Variant();
    });
    m.get("ElabGruppi", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ElabGruppi()); });
    m.let("ElabGruppi", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).setElabGruppi(CBool(a[0]));
        return Variant();
    });
    m.get("ChiamataDaElabGruppi", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ChiamataDaElabGruppi()); });
    m.get("ArchiviazioneGestita", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ArchiviazioneGestita()); });
    m.get("ArchiviazioneGestitaEAbilitata", {}, VT::Boolean,
          [self](Form& f, CallArgs&) { return Variant(self(f).ArchiviazioneGestitaEAbilitata()); });
    m.get("ElabGruppiFormInvisibile", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ElabGruppiFormInvisibile); });
    m.let("ElabGruppiFormInvisibile", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).ElabGruppiFormInvisibile = CBool(a[0]);
        return Variant();
    });
    m.get("BKG", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).BKG()); });
    m.get("MultiAzi", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).MultiAzi()); });
    m.get("CodSubvoce", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).CodSubvoce()); });
    // SubVoceGestione, Versione, ElabGUID, Mirror and TipoChiamante have get rows only, so they
    // cannot be assigned by name through these rows.
    m.get("SubVoceGestione", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).SubVoceGestione()); });
    m.get("Versione", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).Versione()); });
    m.get("ElabGUID", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).ElabGUID()); });
    m.get("Mirror", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).Mirror()); });
    m.get("TipoChiamante", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).TipoChiamante); });
    m.get("NomeTestCase", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).NomeTestCase); });
    m.let("NomeTestCase", {param("a_strNuovoValore", VT::String)}, [self](Form& f, CallArgs& a) {
        self(f).NomeTestCase = a[0].asString();
        return Variant();
    });
    m.get("ElabOpzioni", {}, VT::Object, [self](Form& f, CallArgs&) { return self(f).ElabOpzioni(); });
    // A set row takes an object assignment, where let rows take plain values. deref follows a
    // by-reference argument to the Variant behind it before the form receives it.
    m.set("ElabOpzioni", {param("a_objElabOpzioni", VT::Object)}, [self](Form& f, CallArgs& a) {
        self(f).setElabOpzioni(a[0].deref());
        return Variant();
    });
    m.get("ElabPianifica", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).pianifica_; });
    m.set("ElabPianifica", {param("v")}, [self](Form& f, CallArgs& a) {
        self(f).pianifica_ = a[0].deref();
        return Variant();
    });
    // Readable only. LeggiDefinizioneQuery creates a parameter manager when this field holds no
    // object, so a caller that reads it earlier must be ready for a value without one.
    m.get("ObjectParam", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).i_objObjectParam; });
    m.get("AbilitazioniProfiliUtenti", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).AbilitazioniProfiliUtenti; });
    m.set("AbilitazioniProfiliUtenti", {param("a_clsAbilitazioniProfiliUtenti", VT::Object)}, [self](Form& f, CallArgs& a) {
        self(f).AbilitazioniProfiliUtenti = a[0].deref();
        return Variant();
    });
    m.get("LancioInCorso", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).lancioInCorso()); });
    m.get("Stato", {}, VT::Integer, [self](Form& f, CallArgs&) { return Variant(self(f).Stato()); });
    m.method("ImpostaDefaultUtente", {param("a_blnInizializzaControlli", VT::Boolean)}, VT::Empty, [self](Form& f, CallArgs& a) {
        self(f).ImpostaDefaultUtente(CBool(a[0]));
        return Variant();
    });
    // The spelling of the name is what callers by name have to match, so correcting it here would
    // cut them off. The Boolean is the answer, and the argument is passed on as the caller's own
    // Variant so the method can change it.
    m.method("ElabGruppiTornaObjctParam", {byRefParam("a_objObjectParam")}, VT::Boolean, [self](Form& f, CallArgs& a) {
        return Variant(self(f).ElabGruppiTornaObjctParam(a[0].deref()));
    });
    m.method("Inizializza",
             {param("a_objLibraries"), byRefParam("a_objElabOpzioni"), byRefParam("ParametriUs"), byRefParam("a_objVbaGest"),
              byRefParam("a_objVBA"), byRefParam("a_objElabPianifica")},
             VT::Empty, [self](Form& f, CallArgs& a) {
                 // The libraries are the one by-value parameter, so they are copied into a local
                 // and the caller's variable cannot be replaced. The five others are passed as the
                 // caller's own Variants. This row is also why relatedProgramMembers registers its
                 // idle Inizializza only under the IUserCallback_ prefix.
                 Variant libraries = a[0].deref();
                 self(f).Inizializza(libraries, a[1].deref(), a[2].deref(), a[3].deref(), a[4].deref(), a[5].deref());
                 return Variant();
             });
    // The where clause and the formulas of a run, every argument by reference.
    for (const char* name : {"CaricaWhereParametri", "CaricaWhereGestioni"})
        m.method(name, {byRefParam("a_strWhere"), byRefParam("a_strOrderBy"), byRefParam("a_colParametri")}, VT::Empty,
                 [self, gestioni = std::string_view(name) == "CaricaWhereGestioni"](Form& f, CallArgs& a) {
                     // Both names share one parameter list, and the choice between them was made
                     // once, at registration, by comparing text. CaricaWhereGestioni stores true
                     // and takes this branch; CaricaWhereParametri stores false and takes the
                     // other.
                     if (gestioni) self(f).CaricaWhereGestioni(a[0].deref(), a[1].deref(), a[2].deref());
                     else self(f).CaricaWhereParametri(a[0].deref(), a[1].deref(), a[2].deref());
                     return Variant();
                 });
    m.method("CaricaFormuleParametri", {byRefParam("a_colFormule"), byRefParam("a_colParametri")}, VT::Empty,
             [self](Form& f, CallArgs& a) {
                 self(f).CaricaFormuleParametri(a[0].deref(), a[1].deref());
                 return Variant();
             });
    // The phases of a launch, each answering whether the launch goes on.
    m.method("EseguiFase0", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).EseguiFase0()); });
    // Two results come back: the Boolean answer, and whatever the form puts in the fourth
    // argument, which is why that one is by reference.
    m.method("RecuperaElabActionBKG",
             {param("a_strIndTipoElab", VT::String), param("a_strNomeReport", VT::String), param("a_blnBKG", VT::Boolean),
              byRefParam("a_enElabActionBKG")},
             VT::Boolean, [self](Form& f, CallArgs& a) {
                 return Variant(self(f).RecuperaElabActionBKG(a[0].asString(), a[1].asString(), CBool(a[2]), a[3].deref()));
             });
    m.method("CaricaParametriEsporta", {param("a_strOrderBy", VT::String), byRefParam("a_objElabOpzioni"), byRefParam("a_vntErrori")},
             VT::Boolean, [self](Form& f, CallArgs& a) {
                 return Variant(self(f).CaricaParametriEsporta(a[0].asString(), a[1].deref(), a[2].deref()));
             });
    // The action code enters here by value as a Long, unlike in RecuperaElabActionBKG, while the
    // options, parameters and errors stay by reference so the phase can change them for its
    // caller.
    m.method("EseguiFase2",
             {byRefParam("a_objElabOpzioni"), byRefParam("a_colParametri"), byRefParam("a_vntErrori"),
              param("a_enElabActionBKG", VT::Long)},
             VT::Boolean, [self](Form& f, CallArgs& a) {
                 return Variant(self(f).EseguiFase2(a[0].deref(), a[1].deref(), a[2].deref(), a[3].asLong()));
             });
    // Goes straight to the company list the form holds, with no form method in between.
    m.method("SvuotaGrigliaAnagrafiche", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).i_listaAziende.SvuotaGrigliaAnagrafiche();
        return Variant();
    });
    // Must follow the last registration, since a row added after the build would not be in the
    // list returned.
    ClassInfo built = m.build();
    return built.membersToJoin();
}

// Call it with the concrete form's class name, dispatch identifier and extra rows. own is taken by
// value, so its rows can be moved out without disturbing the caller's list.
ClassInfo printJobTable(std::string className, Guid dispIid, std::vector<MemberInfo> own) {
    // Rows run from the general to the specific: form, print job, related programs, then the
    // form's own. Nothing here looks for duplicates, so a name present in two lists is handed to
    // ClassInfo twice, in this order.
    std::vector<MemberInfo> rows = forms::formMembers();
    // The returned vector lives until the loop ends and is then discarded, so its rows can be
    // moved instead of copied.
    for (MemberInfo& r : printJobMembers()) rows.push_back(std::move(r));
    for (MemberInfo& r : relatedProgramMembers()) rows.push_back(std::move(r));
    for (MemberInfo& r : own) rows.push_back(std::move(r));
    return ClassInfo(std::move(className), "", Guid{}, dispIid, std::move(rows));
}

}  // namespace orv::printjob
