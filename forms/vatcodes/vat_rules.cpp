// The field rules of the VAT-code form: dependencies, decoding of the codes a
// VAT code refers to, their lookups, and the rate, type, declaration and
// agricultural rules.
#include "forms/common/late_binding.h"
#include "forms/vatcodes/vat_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/control.h"
#include "suite/interfaces/connection.h"

namespace orv::vatcodes {

using namespace orv::forms;
using namespace orv::vb;
using latebound::byRef;

namespace {

// The four codes of other VAT codes: their label, description box and rules.
struct CodiceIva {
    std::string_view control, label, descrizione;
    int32_t stessoCodice;       // 0: not compared with the record's own code
    bool stessoConTesti;        // the same-code message names the two labels
    bool soloConChiave;         // compared only while the record's own code is not empty
    std::string_view zero;      // the column of the referenced code that must be 0
    int32_t nonZero;
};
// The zero column and its error number go together: an empty column name switches that check off,
// as in the txtcod_iva_imp_marg row, which also has 0 for the own-code comparison and so only
// requires the code to exist.
constexpr CodiceIva kCodici[] = {
    {"txtcod_iva_detr", "lblcod_iva_detr", "txtdes_iva_detr", msgiva::StessoCodice, true, false, "prc_indetraibile", msgiva::DetrIndetraibile},
    {"txtcod_iva_vent", "lblcod_iva_vent", "txtdes_iva_vent", msgiva::VentStessoCodice, false, false, "prc_indetraibile", msgiva::VentIndetraibile},
    {"txtcod_iva_imp_marg", "lblcod_iva_imp_marg", "txtdes_iva_imp_marg", 0, false, false, {}, 0},
    {"txtcod_iva_revcha", "lblcod_iva_revcha", "txtdes_iva_revcha", msgiva::StessoCodice, true, true, "prc_iva", msgiva::RevchaAliquota},
};
// Returns null for a control outside the table.
const CodiceIva* codiceIva(std::string_view control) {
    for (const CodiceIva& c : kCodici)
        if (c.control == control) return &c;
    return nullptr;
}

// The numbers whose message a VAT-code field shows with texts of its own; every other number
// is the general message (the number and the field's label).
enum class Testi { Generale, Solo, ConEtichette };
// The same number can be worded differently by field: StessoCodice on txtcod_iva_detr names both
// labels, while VentStessoCodice on txtcod_iva_vent is shown with no inserted text. A pair not
// listed here falls back to the general message.
Testi testiDi(std::string_view control, int32_t n) {
    const bool detr = control == "txtcod_iva_detr", revcha = control == "txtcod_iva_revcha";
    const bool ventOrMarg = control == "txtcod_iva_vent" || control == "txtcod_iva_imp_marg";
    if (n == msgiva::StessoCodice && (detr || revcha)) return Testi::ConEtichette;
    if (n == msgiva::DetrIndetraibile && detr) return Testi::Solo;
    if ((n == msgiva::VentIndetraibile || n == msgiva::VentStessoCodice) && ventOrMarg) return Testi::Solo;
    return Testi::Generale;
}

// Gives the form's own rule failures the same type as errors raised by the called components, so
// that one catch block serves both.
ComError ownError(int32_t n) { return ComError(n, {}, "ORVURIva.frmUrIva"); }

}  // namespace

// Callers test the optional before the number, so a text such as "abc" fails "> 0" and "== 0"
// alike and lands in the else branch of either test. "22" gives 22.0.
std::optional<double> numero(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isEmpty()) return 0.0;
    if (d.isNull() || (d.isString() && Trim(d.asString()).empty()) || !IsNumeric(d)) return std::nullopt;
    return CDbl(d);
}

// ---- Helpers ---------------------------------------------------------------------------------

Variant frmURIva::valore(std::string_view control) const {
    Ref<FieldWrapper> w = cv(control);
    // A tick box is read through Value, the number that the rules compare with 0 and 1; the other
    // kinds give their Valore.
    return w->kind() == WrapperKind::Check ? Variant(w->Value()) : w->Valore();
}

void frmURIva::enable(std::string_view control, bool on) {
    // An unknown control name raises an error instead of being passed over, so a misspelt name in
    // a rule shows up at once.
    if (Control* c = find(control)) c->setEnabled(on);
    else throw vbError(vberr::ObjectVariableNotSet, "la finestra non ha il controllo " + std::string(control));
}

void frmURIva::mostra(int32_t n, const std::string& t1, const std::string& t2, const std::string& t3) {
    Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS");
    // The session's message service is preferred; a new object is created only when the session
    // holds none.
    if (!svc.holdsObject()) svc = Variant(CreateObject("ORVMsgAppMTS.clsMsgAppMTS"));
    std::vector<Variant> args{Variant(n), Variant(t1), Variant(t2), Variant(t3)};
    call(svc, "MostraMessaggio", args);
}

std::string frmURIva::caption(std::string_view label) { return control<Label>(label).caption(); }

bool frmURIva::vuoto(const Variant& v) {
    const Variant& d = v.deref();
    return d.isBlankOrEmpty();
}

Variant& frmURIva::decodifiche() {
    // Created at the first decoding and kept in the member, so later decodings reuse it.
    if (!i_objDecodifiche.holdsObject()) i_objDecodifiche = Variant(CreateObject("ORVDecodifiche.clsDecodifiche"));
    return i_objDecodifiche;
}

// ---- Dependencies ----------------------------------------------------------------------------

void frmURIva::AggiornamentoDaDipendenza(std::string_view control, const std::string& origine) {
    // Here control is the field to bring up to date and origine the name of the wrapper whose
    // change caused the call. The rate is read afresh each time, and a control that no branch
    // names is left unchanged.
    const auto rate = numero(valore("txtprc_iva"));
    Ref<FieldWrapper> w = cv(control);
    if (control == "txtcod_iva_vent" || control == "txtcod_iva_revcha") {
        // Only a positive rate opens these two codes. With 22 the field is enabled and keeps its
        // value; with 0, or a text that is no number, it is emptied, its change actions run and it
        // is disabled.
        if (rate && *rate > 0) return enable(control, true);
        w->setValore(Variant(""));
        w->AzioniSuControlloModificato(true, true);
        return enable(control, false);
    }
    if (control == "chkflg_iva_esente") {
        // The reverse condition: the rate must be known to be 0. An Empty rate counts as 0 and
        // enables the box, while an empty text compares as nothing and unticks it.
        if (rate && *rate == 0) return enable(control, true);
        w->setValue(0);
        w->AzioniSuControlloModificato(true, false);
        return enable(control, false);
    }
    if (control == "chkflg_sogg_rit") {
        // Changes from another origin must not touch the user's tick. Unlike chkflg_iva_esente,
        // this box stays enabled when the rate is no number, since only a positive rate closes it.
        if (origine != "txtprc_iva") return;
        if (rate && *rate > 0) {
            w->setValue(0);
            return enable(control, false);
        }
        return enable(control, true);
    }
    if (control == "txtdes_iva_reg") {
        // An empty register description (Null as much as "") follows the description.
        if (!vuoto(w->Valore())) return;
        w->setValore(valore("txtdes_iva"));
        w->AzioniSuControlloModificato(false, false);
        return;
    }
    if (control == "txtdes_iva_detr") return descrizioneDa("txtcod_iva_detr", control);
    if (control == "txtdes_iva_vent") return descrizioneDa("txtcod_iva_vent", control);
    if (control == "txtcod_tipo_merce_rsm" || control == "txtval_imp_fissa_rsm" || control == "chkflg_rimbors_rsm") {
        Ref<FieldWrapper> modello = cv("cboind_operazione_rsm");
        // These three fields follow the operation combo alone; a call with another origin leaves
        // them as they are.
        if (origine != modello->Name()) return;
        const Variant tipo = modello->Valore();
        const bool nessuno = vuoto(tipo);
        if (control == "chkflg_rimbors_rsm") {
            // The box is available for operation "0" only. Operation "1", or none chosen, unticks
            // and disables it; "0" enables it and leaves the tick as it was.
            if (nessuno || vb::textOf(tipo) != "0") {
                w->setValue(0);
                w->AzioniSuControlloModificato(true, false);
                return enable(control, false);
            }
            return enable(control, true);
        }
        // Any chosen operation opens the goods type and the amount. Without one they are reset,
        // the amount to the number 0 and the code to an empty text.
        if (!nessuno) return enable(control, true);
        w->setValore(control == "txtval_imp_fissa_rsm" ? Variant(int32_t{0}) : Variant(""));
        w->AzioniSuControlloModificato(true, true);
        return enable(control, false);
    }
    if (control == "txtdes_tipo_merce") {
        Ref<FieldWrapper> codice = cv("txtcod_tipo_merce_rsm");
        // This branch only clears the description along with the code; Decodifica fills it in when
        // there is a code.
        if (origine == codice->Name() && vuoto(codice->Valore())) w->setValore(Variant(""));
        return;
    }
    if (control == "cboind_regnor_agv" || control == "cboind_regspec_agv") {
        if (origine != "cboind_agvia") return;
        const Variant agvia = valore("cboind_agvia");
        // Each combo answers to one letter, so at most one is enabled: with "N" cboind_regnor_agv
        // opens while cboind_regspec_agv is disabled and set to Null, and "S" does the opposite.
        const std::string attivo = control == "cboind_regnor_agv" ? "N" : "S";
        if (vuoto(agvia) || vb::textOf(agvia) != attivo) {
            enable(control, false);
            return w->setValore(Variant(Null{}));
        }
        return enable(control, true);
    }
}

// The description of a referenced VAT code, read anew on every change of the code.
void frmURIva::descrizioneDa(std::string_view codice, std::string_view descrizione) {
    Variant db(CreateObject("ORVDB.clsDB"));
    const std::string label = codice == "txtcod_iva_detr" ? "lblcod_iva_detr" : "lblcod_iva_vent";
    try {
        // A single-element array supplies the value for the query's one placeholder, which keeps
        // the code out of the SQL text.
        SafeArray values(0, 0);
        values.set(0, Variant(vb::textOf(valore(codice))));
        // Not used by name, but it must stay in this scope: it lives until the recordset has been
        // read at the end of the try block.
        LateConnection cn(db, transazione());
        std::vector<Variant> args{byRef(transazione()), Variant("SELECT des_iva FROM CA_IVA WHERE cod_iva = ?"), Variant(std::move(values))};
        i_rsDecodifica = call(db, "ApriRecordsetLettura", args);
        auto rs = i_rsDecodifica.asObject<ado::Recordset>();
        // Bof and Eof together mean no row. A code that is not found just empties the description
        // here, whereas decodificaIva treats it as an error.
        cv(descrizione)->setValore(rs && !(rs->Bof() && rs->Eof()) ? rs->Fields(Variant("des_iva")).Value() : Variant(""));
    } catch (const ComError& e) {
        const int32_t n = e.number();
        if (n == msgiva::Obsoleto) cv(codice)->setValore(Variant(""));
        else if (n == msgiva::StessoCodice) mostra(n, caption(label), caption("lblcod_iva") + " IVA");
        else if (n == msgiva::DetrIndetraibile) mostra(n);
        else mostra(n, caption(label));
        // Whatever the error, the focus goes back to the code, not to the description that was
        // being filled.
        cv(codice)->control().form().setFocus(cv(codice)->control());
    }
}

// ---- Decoding --------------------------------------------------------------------------------

void frmURIva::Decodifica(std::string_view control, Variant& valido) {
    // The goods type has its own decoding call and description column; the other controls go on to
    // the VAT-code decoding.
    if (control != "txtcod_tipo_merce_rsm") return decodificaIva(control, valido);
    Ref<FieldWrapper> w = cv(control);
    const Variant codice = w->Valore();
    if (vuoto(codice)) {  // nothing to decode: no goods type, no description
        cv("txtdes_tipo_merce")->setValore(Variant(""));
        return valido.assign(Variant(true));
    }
    try {
        Variant zero(0.0);
        std::vector<Variant> args{byRef(transazione()), Variant(vb::textOf(codice)), Variant::missing(), byRef(zero)};
        i_rsDecodifica = call(decodifiche(), "DecodificaTipoMerceRsm", args);
        auto rs = i_rsDecodifica.asObject<ado::Recordset>();
        // An empty result is turned into an error so that the catch below reports it and refuses
        // the value in one place.
        if (!rs || (rs->Bof() && rs->Eof())) throw ownError(msgiva::TipoMerce);
        cv("txtdes_tipo_merce")->setValore(rs->Fields(Variant("des_tipo_merce")).Value());
        i_rsDecodifica = Variant::nothing();
        valido.assign(Variant(true));
    } catch (const ComError& e) {
        // Refused first, then explained: an unknown goods type is named by its field description,
        // an obsolete one is emptied without a message from here, and other errors show their
        // number.
        valido.assign(Variant(false));
        if (e.number() == msgiva::TipoMerce) mostra(e.number(), CStr(w->setting("DescrizioneCampo")));
        else if (e.number() == msgiva::Obsoleto) w->setValore(Variant(""));
        else mostra(e.number());
    }
}

// CampiDaRecord also calls this at the end of a load and ignores valido, so the call serves to
// bring the description up to date; a failure still shows its message and moves the focus.
void frmURIva::cvtxtcod_iva_revcha_Decodifica(Variant& valido) { decodificaIva("txtcod_iva_revcha", valido); }

void frmURIva::decodificaIva(std::string_view control, Variant& valido) {
    // Dereferenced without a test: only the controls listed in kCodici may be passed in.
    const CodiceIva& c = *codiceIva(control);
    Ref<FieldWrapper> w = cv(control);
    const Variant codice = w->Valore();
    // An empty code refers to nothing: no rule, no decoding, an empty description.
    if (vuoto(codice)) {
        cv(c.descrizione)->setValore(Variant(""));
        return valido.assign(Variant(true));
    }
    try {
        const Variant proprio = valore("txtcod_iva");
        // Compared as texts before any decoding call. With own code "22", entering "22" in
        // txtcod_iva_detr raises StessoCodice, but "022" counts as a different code and goes on.
        if (c.stessoCodice && (!c.soloConChiave || !vuoto(proprio)) && vb::textOf(codice) == vb::textOf(proprio)) throw ownError(c.stessoCodice);
        Variant zero(0.0);
        std::vector<Variant> args{byRef(transazione()), Variant(vb::textOf(codice)), Variant::missing(), byRef(zero), Variant(int16_t{0}),
                                  Variant::missing()};
        i_rsDecodifica = call(decodifiche(), "DecodificaCodiceIva", args);
        auto rs = i_rsDecodifica.asObject<ado::Recordset>();
        if (!rs || (rs->Bof() && rs->Eof())) throw ownError(msgiva::IvaInesistente);
        if (!c.zero.empty()) {
            // A referenced code with prc_indetraibile 50 is refused for txtcod_iva_detr with
            // DetrIndetraibile. A Null column compares as nothing and passes.
            const auto v = numero(rs->Fields(Variant(std::string(c.zero))).Value());
            if (v && *v != 0) throw ownError(c.nonZero);
        }
        // Written only after the checks above have passed, so a refused code never brings in its
        // own description.
        cv(c.descrizione)->setValore(rs->Fields(Variant("des_iva")).Value());
        valido.assign(Variant(true));
    } catch (const ComError& e) {
        const int32_t n = e.number();
        // An obsolete code is emptied without a message from here; other errors are worded by
        // testiDi and leave the code in place to be corrected.
        if (n == msgiva::Obsoleto) {
            w->setValore(Variant(""));
        } else {
            switch (testiDi(control, n)) {
            case Testi::ConEtichette: mostra(n, caption(c.label), caption("lblcod_iva") + " IVA"); break;
            case Testi::Solo: mostra(n); break;
            case Testi::Generale: mostra(n, caption(c.label)); break;
            }
        }
        w->control().form().setFocus(w->control());
        valido.assign(Variant(false));
    }
}

// ---- Lookups ---------------------------------------------------------------------------------

namespace {
// The VAT-code fields share cod_iva whatever their own names, because their lookups choose from
// the same codes.
std::string lookupColumn(std::string_view control) { return control == "txtcod_tipo_merce_rsm" ? "cod_tipo_merce_rsm" : "cod_iva"; }
}  // namespace

// A lookup handler's error: one message, of its number, through the
// session's message display; the error's own text stands where the message
// catalogue has none for the number.
void frmURIva::lookupError(const ComError& e) {
    // Named locals because the call receives both by reference, so they must outlive it. Inside
    // this method the local numero hides the function of that name.
    Variant numero(e.number()), testo(e.description());
    std::vector<Variant> n{Variant::byRef(numero), Variant::byRef(testo)};
    call(service("ORVMsgMTS_clsMsgMTS"), "VisualizzaMessaggio", n);
}

// A lookup passes through three handlers: this one declares the return and filter columns,
// EventoLookUpImpostaFiltro gives those columns their values, and EventoLookUpFine takes the
// result. A filter column added in one of the first two needs its counterpart in the other.
void frmURIva::EventoLookUpInizializza(std::string_view control, Variant& lookup) {
    try {
        const std::string col = lookupColumn(control);
        call(lookup, "ClearColonneRitorno");
        std::vector<Variant> c{Variant(col)};
        call(lookup, "ImpostaColRitorno", c);
        call(lookup, "ClearColonneFiltro");
        call(lookup, "ImpostaColFiltro", c);
        // The rate is declared a mandatory filter here and receives "= 0" later, so the list
        // agrees with the decoding rule that refuses a non-zero prc_iva.
        if (control == "txtcod_iva_revcha") {
            std::vector<Variant> p{Variant("prc_iva")};
            call(lookup, "ImpostaFiltroObbligatorio", p);
        }
        if (control == "txtcod_tipo_merce_rsm") {
            std::vector<Variant> p{Variant("ind_acq_ces")};
            call(lookup, "ImpostaColFiltro", p);
        }
    } catch (const ComError& e) {
        lookupError(e);
    }
}

void frmURIva::EventoLookUpImpostaFiltro(std::string_view control, Variant& lookup) {
    try {
        call(lookup, "ClearValoriColonneFiltro");
        // The text already in the field becomes the filter on its column.
        std::vector<Variant> v{Variant(lookupColumn(control)), cv(control)->Valore()};
        call(lookup, "ImpostaValoreColFiltro", v);
        if (control == "txtcod_iva_revcha") {
            std::vector<Variant> p{Variant("prc_iva"), Variant("= 0")};
            call(lookup, "ImpostaValoreColFiltro", p);
        }
        if (control == "txtcod_tipo_merce_rsm") {
            // Operation "0" filters on "A"; any other value, including no choice, filters on "C".
            std::vector<Variant> p{Variant("ind_acq_ces"), Variant(vb::textOf(valore("cboind_operazione_rsm")) == "0" ? "A" : "C")};
            call(lookup, "ImpostaValoreColFiltro", p);
        }
    } catch (const ComError& e) {
        lookupError(e);
    }
}

void frmURIva::EventoLookUpFine(std::string_view control, Variant& lookup, const Variant& risultato) {
    try {
        // Only result 1 is taken as a selection; with any other the field keeps its value. The
        // conversion is inside the try, so its failure is reported too.
        if (CInt(risultato) != 1) return;
        Ref<FieldWrapper> w = cv(control);
        std::vector<Variant> c{Variant(lookupColumn(control))};
        w->setValore(getProperty(lookup, "ValoreColSel", c));
        // The outcome of the change actions becomes valido, which both state operations below
        // receive, the grid one first. They run only for a record in the Esistente state.
        Variant valido(w->AzioniSuControlloModificato(true, true));
        if (stato()->Stato() == stato::Esistente) {
            stato()->OperazioneEseguita(operazione::Griglia, valido);
            stato()->OperazioneEseguita(operazione::Campo, valido);
        }
        w->control().form().setFocus(w->control());
    } catch (const ComError& e) {
        lookupError(e);
    }
}

// ---- Rate, type and declaration rules ---------------------------------------------------------

void frmURIva::cvtxtprc_iva_DopoModificato() {
    const auto rate = numero(valore("txtprc_iva"));
    // With 22, the margin code and the declaration flag are closed and txtprc_indetraibile opens.
    // With 0, or no number, both tests fail and the reverse happens.
    if (rate && *rate != 0) {
        // During a load only the enabling follows the rate; clearing here would overwrite values
        // that belong to the record.
        if (!i_blnCaricamentoRecord) {
            cv("txtcod_iva_imp_marg")->setValore(Variant(""));
            cv("chkflg_stp_dich_int")->setValue(0);
        }
        enable("txtcod_iva_imp_marg", false);
        enable("chkflg_stp_dich_int", false);
    } else {
        enable("txtcod_iva_imp_marg", true);
        enable("chkflg_stp_dich_int", true);
    }
    if (rate && *rate > 0) {
        enable("txtprc_indetraibile", true);
        // Only a request: the focus moves in cvtxtprc_iva_LostFocus, once the user leaves the
        // rate.
        i_blnFuocoSuIndetraibile = true;
    } else {
        Ref<FieldWrapper> w = cv("txtprc_indetraibile");
        w->setValore(Variant(int32_t{0}));
        w->AzioniSuControlloModificato(true, true);
        enable("txtprc_indetraibile", false);
    }
}

void frmURIva::cvtxtprc_iva_LostFocus() {
    Control& c = control("txtprc_indetraibile");
    // Both tests are needed, because a rate changed from 22 to 0 leaves the flag set but the field
    // disabled. Clearing the flag afterwards makes the jump happen once per request, so the user
    // can leave the rate freely later.
    if (c.enabled() && i_blnFuocoSuIndetraibile) {
        setFocus(c);
        i_blnFuocoSuIndetraibile = false;
    }
}

void frmURIva::cvtxtprc_indetraibile_DopoModificato() {
    const auto p = numero(valore("txtprc_indetraibile"));
    // 0 and 100 select one tip; 50, or a value that is no number, selects the partial one.
    const bool autofatture = p && (*p == 0 || *p == 100);
    letProperty(asObject(cv("txtcod_iva_detr")), "ToolTip", Variant(std::string(autofatture ? kDetrTipAutofatture : kDetrTipParziale)));
}

void frmURIva::cvcboind_tipo_iva_DopoModificato() {
    const std::string tipo = vb::textOf(valore("cboind_tipo_iva"));
    // Type "C" shows both halves at work: the txtprc_scorp_autom percentage goes to 0 and is
    // disabled, while cboind_opeintra opens. Types "E" and "N" do the opposite.
    if (tipo == "E" || tipo == "N") {
        enable("txtprc_scorp_autom", true);
    } else {
        cv("txtprc_scorp_autom")->setValore(Variant(int32_t{0}));
        enable("txtprc_scorp_autom", false);
    }
    if (tipo == "C") {
        enable("cboind_opeintra", true);
        // "B" is only a preset for a type chosen by the user. CampiDaRecord calls this handler
        // while its loading flag is still set, so the stored choice survives.
        if (!i_blnCaricamentoRecord) cv("cboind_opeintra")->setValore(Variant("B"));
    } else {
        cv("cboind_opeintra")->setValore(Variant(Null{}));
        enable("cboind_opeintra", false);
    }
}

void frmURIva::cvcboind_dich_per_DopoModificato() {
    // Any value other than "1", including none, disables the box and takes its tick away.
    if (vb::textOf(valore("cboind_dich_per")) == "1") return enable("chkflg_benistrum", true);
    enable("chkflg_benistrum", false);
    cv("chkflg_benistrum")->setValue(0);
}

// Only informs: the flag keeps its new value, and the text is passed as the message's first
// insert.
void frmURIva::cvchkflg_stp_dich_int_DopoModificato() { mostra(msgiva::Plafond, std::string(kTestoPlafond)); }

// ---- Agricultural regime ---------------------------------------------------------------------

void frmURIva::ricaricaLista(std::string_view combo, bool breve) {
    Ref<FieldWrapper> w = cv(combo);
    w->SvuotaLista();
    // Dropping the three-letter prefix gives the list's column: "cboind_agricola_ven" reads
    // "ind_agricola_ven".
    const Variant list = lista(combo.substr(3));
    const int32_t n = CLng(getProperty(list, "Count"));
    // The collection counts from 1. Each item is an array with the code first and the text to show
    // second.
    for (int32_t i = 1; i <= n; ++i) {
        std::vector<Variant> at{Variant(i)};
        const Variant item = call(list, "Item", at);
        const SafeArray& a = item.asArray();
        // The short list leaves out the entry with a Null code, so an active regime offers no
        // empty choice.
        if (breve && a.at(a.lbound()).isNull()) continue;
        w->AggiungiElemento(vb::textOf(a.at(a.lbound() + 1)), -32768);
    }
}

void frmURIva::cvchkflg_agricola_DopoModificato() { regimeAgricolo(false); }
void frmURIva::cvtxtprc_forf_agr_con_DopoModificato() { regimeAgricolo(true); }

// The regime is active with the box ticked and no flat-rate percentage, inactive with a positive
// percentage or the box unticked; the types are reset outside a load or on a new record.
void frmURIva::regimeAgricolo(bool daPercentuale) {
    // Ticked with 0 is active; ticked with 4, or unticked, is inactive. Ticked with a percentage
    // that is no number is neither, and the method returns with everything unchanged.
    const int16_t k = cv("chkflg_agricola")->Value();
    const auto f = numero(valore("txtprc_forf_agr_con"));
    const bool reset = !i_blnCaricamentoRecord || stato()->Stato() == stato::Nuovo;
    const bool active = f && *f == 0 && k == 1;
    const bool inactive = (f && *f > 0) || k == 0;
    if (!active && !inactive) return;
    enable("FrameVen", active);
    enable("FrameAcq", active);
    // The lists are rebuilt before the values are set, because the value must suit the new list:
    // "0" for the short one, Null for the full one.
    ricaricaLista("cboind_agricola_ven", active);
    ricaricaLista("cboind_agricola_acq", active);
    if (reset) {
        for (std::string_view c : {"cboind_agricola_ven", "cboind_agricola_acq"}) {
            cv(c)->setValore(active ? Variant("0") : Variant(Null{}));
            cv(c)->AzioniSuControlloModificato(true, false);
        }
        // When the percentage itself caused the change, the number just entered has to stay; only
        // a change of the tick box resets and closes that field.
        if (inactive && !daPercentuale) {
            Ref<FieldWrapper> forfait = cv("txtprc_forf_agr_con");
            enable("txtprc_forf_agr_con", false);
            forfait->setValore(Variant(int32_t{0}));
            forfait->AzioniSuControlloModificato(true, true);
        }
    }
    // Set after the change actions above, so the combos' final state follows the regime whatever
    // those actions did.
    enable("cboind_agricola_ven", active);
    enable("cboind_agricola_acq", active);
    if (active && !daPercentuale) enable("txtprc_forf_agr_con", true);
}

void frmURIva::cvcboind_agricola_ven_DopoModificato() {
    const Variant list = lista("ind_agricola_ven");
    // The choice is recognised by its displayed text: the loop finds the text of code "1", and the
    // compensation percentage opens only when the combo shows that same text.
    const std::string testo = cv("cboind_agricola_ven")->Testo();
    std::string compensazione;
    const int32_t n = CLng(getProperty(list, "Count"));
    for (int32_t i = 1; i <= n; ++i) {
        std::vector<Variant> at{Variant(i)};
        const Variant item = call(list, "Item", at);
        const SafeArray& a = item.asArray();
        if (vb::textOf(a.at(a.lbound())) == "1") {
            compensazione = vb::textOf(a.at(a.lbound() + 1));
            break;
        }
    }
    // The empty test matters: without it, a list lacking code "1" would match a combo that shows
    // nothing. Otherwise the percentage returns to 0, its change actions run and the field is
    // disabled.
    if (!compensazione.empty() && testo == compensazione) return enable("txtprc_agricola_comp", true);
    Ref<FieldWrapper> w = cv("txtprc_agricola_comp");
    w->setValore(Variant(int32_t{0}));
    w->AzioniSuControlloModificato(true, true);
    enable("txtprc_agricola_comp", false);
}

}  // namespace orv::vatcodes
