// The template's public members reachable by name, shared by every print/processing form.
#include "forms/printjob/printjob_form.h"

#include "forms/maintenance/late_binding.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using forms::Form;

std::vector<MemberInfo> printJobMembers() {
    using T = PrintJobForm;
    using VT = orv::VarType;
    auto self = [](Form& f) -> T& { return static_cast<T&>(f); };
    Members<Form> m("PrintJobForm", "", Guid{}, Guid{});
    m.method("LanciaStampa", {param("a_enModalitaEsecuzioneStampa", VT::Long), optByRefParam("a_objObjectParam")}, VT::Empty,
             [self](Form& f, CallArgs& a) {
                 Variant local = Variant::nothing();
                 Variant& bag = a.given(1) ? a[1].deref() : local;
                 self(f).LanciaStampa(a[0].asLong(), bag);
                 return Variant();
             });
    m.method("Lancia_Form_Unload", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).Lancia_Form_Unload();
        return Variant();
    });
    m.method("TrovataStampaDefinitiva", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).TrovataStampaDefinitiva();
        return Variant();
    });
    m.method("ChiusuraAnteprima", {param("a_intChiaveAnteprima", VT::Integer)}, VT::Empty, [self](Form& f, CallArgs& a) {
        self(f).ChiusuraAnteprima(CInt(a[0]));
        return Variant();
    });
    m.get("NumeroPagineStampate", {}, VT::Long, [self](Form& f, CallArgs&) { return Variant(self(f).NumeroPagineStampate); });
    m.let("NumeroPagineStampate", {param("v", VT::Long)}, [self](Form& f, CallArgs& a) {
        self(f).NumeroPagineStampate = a[0].asLong();
        return Variant();
    });
    m.get("Terminato", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).Terminato); });
    m.get("ElabGruppiFormInvisibile", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).ElabGruppiFormInvisibile); });
    m.let("ElabGruppiFormInvisibile", {param("v", VT::Boolean)}, [self](Form& f, CallArgs& a) {
        self(f).ElabGruppiFormInvisibile = CBool(a[0]);
        return Variant();
    });
    m.get("BKG", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).BKG()); });
    m.get("MultiAzi", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).MultiAzi()); });
    m.get("CodSubvoce", {}, VT::String, [self](Form& f, CallArgs&) { return Variant(self(f).CodSubvoce()); });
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
    m.set("ElabOpzioni", {param("a_objElabOpzioni", VT::Object)}, [self](Form& f, CallArgs& a) {
        self(f).setElabOpzioni(a[0].deref());
        return Variant();
    });
    m.get("ElabPianifica", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).pianifica_; });
    m.set("ElabPianifica", {param("v")}, [self](Form& f, CallArgs& a) {
        self(f).pianifica_ = a[0].deref();
        return Variant();
    });
    m.get("ObjectParam", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).i_objObjectParam; });
    m.get("AbilitazioniProfiliUtenti", {}, VT::Variant, [self](Form& f, CallArgs&) { return self(f).AbilitazioniProfiliUtenti; });
    m.set("AbilitazioniProfiliUtenti", {param("a_clsAbilitazioniProfiliUtenti", VT::Object)}, [self](Form& f, CallArgs& a) {
        self(f).AbilitazioniProfiliUtenti = a[0].deref();
        return Variant();
    });
    m.get("LancioInCorso", {}, VT::Boolean, [self](Form& f, CallArgs&) { return Variant(self(f).lancioInCorso()); });
    m.get("Stato", {}, VT::Integer, [self](Form& f, CallArgs&) { return Variant(self(f).Stato()); });
    m.method("SalvaStatoControlli", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).SalvaStatoControlli();
        return Variant();
    });
    m.method("ImpostaDefaultUtente", {param("a_blnInizializzaControlli", VT::Boolean)}, VT::Empty, [self](Form& f, CallArgs& a) {
        self(f).ImpostaDefaultUtente(CBool(a[0]));
        return Variant();
    });
    m.method("AggiornaIndiceComboToolbar", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).AggiornaIndiceComboToolbar();
        return Variant();
    });
    m.method("Delete_Xml_Default_Stampe_Elab", {}, VT::Empty, [self](Form& f, CallArgs&) {
        self(f).Delete_Xml_Default_Stampe_Elab();
        return Variant();
    });
    m.method("ElabGruppiTornaObjctParam", {byRefParam("a_objObjectParam")}, VT::Boolean, [self](Form& f, CallArgs& a) {
        return Variant(self(f).ElabGruppiTornaObjctParam(a[0].deref()));
    });
    ClassInfo built = m.build();
    return built.membersToJoin();
}

}  // namespace orv::printjob
