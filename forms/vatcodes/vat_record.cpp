// The record on show into the VAT-code form's fields, and the validation of
// one field's value by the VAT-code validator with the user's answers to its
// findings.
#include <algorithm>

#include "forms/maintenance/error_array.h"
#include "forms/common/late_binding.h"
#include "forms/vatcodes/vat_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"

namespace orv::vatcodes {

using namespace orv::forms;
using namespace orv::vb;
using latebound::byRef;

namespace {

// 1 January 1800, the currency data's reference date while a record is loaded.
constexpr double kDataMinima = -36522;

// The fields whose actions run when a record is shown.
constexpr std::string_view kConAzioni[] = {
    "txtcod_iva", "txtprc_iva", "txtprc_indetraibile", "txtcod_iva_detr", "txtcod_iva_vent", "cboind_tipo_iva", "chkflg_iva_esente",
    "chkflg_agricola", "cboind_agricola_ven", "cboind_agvia", "txtcod_tipo_merce_rsm", "cboind_operazione_rsm", "txtcod_iva_imp_marg",
    "txtcod_iva_revcha"};

}  // namespace

void frmURIva::CampiDaRecord() {
    // Warnings accepted on the record shown before belong to no save of this one.
    i_avntWarning = Variant();
    i_blnFuocoSuIndetraibile = false;
    Ref<ado::Recordset> rs = i_rstCorrente;
    if (!rs || rs->Bof() || rs->Eof()) {
        BindControls();
        return;
    }
    // While the fields are loaded the currency data's reference date is the
    // earliest one; the loading flag and today's date come back however the load ends.
    i_blnCaricamentoRecord = true;
    struct Loading {
        bool& flag;
        const Variant& valuta;
        void today() const {
            if (valuta.holdsObject()) letProperty(valuta, "DataRiferimento", Variant(Today()));
        }
        ~Loading() {
            flag = false;
            try {
                today();
            } catch (const ComError&) {  // the load's own error is the one to report
            }
        }
    } loading{i_blnCaricamentoRecord, i_clsDatiValuta};
    if (i_clsDatiValuta.holdsObject()) letProperty(i_clsDatiValuta, "DataRiferimento", Variant(Date{kDataMinima}));
    auto column = [&](std::string_view c) { return rs->Fields(Variant(std::string(c))).Value(); };
    cv("txtprc_forf_agr_con")->setValore(column("prc_forf_agr_con"));
    BindControls();
    for (const Field& f : kVatFields) {
        if (!f.registered()) continue;
        Ref<FieldWrapper> w = cv(f.control);
        const Variant v = column(f.key);
        // A flag without a value shows unticked.
        if (f.kind == Kind::Check) w->ValoreTesto(v.isBlank() ? std::string("0") : CStr(v));
        else w->setValore(v);
        if (std::find(std::begin(kConAzioni), std::end(kConAzioni), f.control) != std::end(kConAzioni))
            w->AzioniSuControlloModificato(false, false);
    }
    cvtxtprc_indetraibile_DopoModificato();
    for (std::string_view c : {"des_tipo_merce", "des_iva_imp_marg"})
        if (rs->fieldIndex(c) >= 0) cv("txt" + std::string(c))->setValore(column(c));
    auto s = stato();
    if ((s->richiamata || s->richiamataDaGriglia) && AvvioNuovo) {
        const Variant& k = ValoriChiave.deref();
        if (k.isArray() && k.asArray().allocated() && k.asArray().size() > 0 && !vuoto(k.asArray().at(k.asArray().lbound()))) {
            cv("txtcod_iva")->setValore(k.asArray().at(k.asArray().lbound()));
            setFocus(control("txtdes_iva"));
            const bool before = s->InCaricamento();
            s->setInCaricamento(false);
            Variant flag(false);
            s->OperazioneEseguita(stato::Nuovo, flag);
            s->setInCaricamento(before);
        }
    }
    loading.today();
    cvcboind_tipo_iva_DopoModificato();
    const auto forfait = numero(valore("txtprc_forf_agr_con"));
    enable("txtprc_forf_agr_con", !(forfait && *forfait == 0 && cv("chkflg_agricola")->Value() == 0));
    cvcboind_dich_per_DopoModificato();
    Variant valido(true);
    cvtxtcod_iva_revcha_Decodifica(valido);
}

void frmURIva::Validazionecampo(std::string_view control, Variant& valido) {
    const Field* f = vatField(control);
    Ref<FieldWrapper> w = cv(control);
    valido.assign(Variant(true));
    try {
        Variant& params = bag();
        const bool numeric = f->text == Text::Percent || f->text == Text::Amount;
        Variant value = w->Valore();
        Variant findings;
        Variant clone = i_rstCorrente ? Variant(i_rstCorrente->Clone(-1)) : Variant::nothing();
        Variant bookmark = i_rstCorrente && !i_rstCorrente->Bof() && !i_rstCorrente->Eof() ? i_rstCorrente->Bookmark() : Variant();
        const Variant decimals = w->setting("NumDecimali"), option = w->setting("OpzioneValuta");
        const bool code = !f->zeroFill.empty();
        const int16_t zeri = code ? static_cast<int16_t>(CLng(w->setting("ZeriRiempimento").isEmpty() ? Variant(0) : w->setting("ZeriRiempimento")))
                                  : int16_t{-1};
        Variant spare = Variant::nothing();
        std::vector<Variant> args{Variant("CA_IVA"), Variant(std::string(f->nomeCampo())), value, byRef(findings), i_clsDatiValuta,
                                  infoSystem(), byRef(transazione()), byRef(clone), byRef(bookmark),
                                  Variant(decimals.isEmpty() ? int32_t{0} : CLng(decimals)),
                                  Variant(option.isEmpty() ? int32_t{0} : CLng(option)), Variant(zeri), byRef(params), byRef(spare),
                                  Variant(true)};
        const Variant result = call(validazione(), "ValidaCampo", args);
        if (numeric) {
            const Variant now = w->Valore();
            if (!now.isNull() && IsNumeric(now)) w->setValore(result);
        }
        const int32_t n = maintenance::entryCount(findings);
        if (n == 0) return;
        for (int32_t i = 0; i < n; ++i) {
            const maintenance::ErrorEntry e = maintenance::entryAt(findings, i);
            if (MsgBox(e.description + " proseguo ugualmente ?", mb::YesNo | mb::Question, "Attenzione") == mb::Yes) continue;
            valido.assign(Variant(false));
            if (e.number == msgiva::SvuotaCampo) w->setValore(Variant(""));
            return;
        }
        // Every finding was accepted: they go to the save's warnings, once.
        for (int32_t i = 0; i < n; ++i) maintenance::append(i_avntWarning, maintenance::entryAt(findings, i));
    } catch (const ComError& e) {
        valido.assign(Variant(false));
        // The field is named as the person reads it on the form: by its label's caption.
        const std::string etichetta = "lbl" + std::string(f->control).substr(3);
        const auto* label = dynamic_cast<const forms::Captioned*>(find(etichetta));
        mostra(e.number(), label && !label->caption().empty() ? label->caption() : CStr(w->setting("DescrizioneCampo")));
    }
}

}  // namespace orv::vatcodes
