#include "batch/vatgiro/giro_job.h"

#include <algorithm>

#include "batch/selected_companies.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/params/parameter_bag.h"

namespace orv::batch {

namespace {

constexpr const char* kProgId = "ORVBGGenGiroIva.clsCrGenGiroIva";
// The companies of a run as text, "|" between codes: unlike the company list,
// a text survives the queueing of the run for the job server.
constexpr const char* kAziende = "aziende_selezionate";

constexpr Control kControls[] = {
    {"ind_tipo_elab", "Tipo Elaborazione"},
    {"ind_period_iva", "Periodicità Iva"},
    {"indPeriodoLiq", "Mese iniziale"},
    {"ind_anno_ini", "Anno iniziale"},
    {"indPeriodoLiq_fin", "Mese finale"},
    {"ind_anno_fine", "Anno finale"},
    {"ind_trim_ini", "Mese iniziale"},
    {"ind_anno_ini_trim", "Anno iniziale"},
    {"ind_trim_fin", "Mese finale"},
    {"ind_anno_fine_trim", "Anno finale"},
    {"flg_elab_contsem", "Contabilità semplificate"},
    {"flg_cont_destrim", "Contabilizza dest. credito"},
    {"flg_cont_intrim", "Interessi trimestrali"},
    {"flg_reg_fineliq", "Fine periodo liquidazione"},
    {"flg_reg_mese", "Entro 16 1° mese/2° mese succ."},
    {"dat_registrazione", "Data registrazione"},
    {"cod_azienda_da", "Cod. Azienda"},
    {"cod_azienda_a", "Cod. Azienda"},
};

// The controls' defaults other than "0": posting, every periodicity, no periods, no date.
constexpr std::pair<const char*, const char*> kDefaults[] = {
    {"ind_tipo_elab", "C"}, {"ind_period_iva", ""}, {"indPeriodoLiq", ""}, {"ind_anno_ini", ""},
    {"indPeriodoLiq_fin", ""}, {"ind_anno_fine", ""}, {"ind_trim_ini", ""}, {"ind_anno_ini_trim", ""},
    {"ind_trim_fin", ""}, {"ind_anno_fine_trim", ""}, {"dat_registrazione", ""}, {"cod_azienda_da", ""},
    {"cod_azienda_a", ""},
};

std::string shown(const Variant& v) {
    const Variant& d = v.deref();
    return d.isNull() || d.isEmpty() || d.isObject() ? std::string() : vb::CStr(d);
}

Ref<IclsParametriManager> bagOf(const Variant& v) {
    return hasObject(v) ? v.deref().asObject<IclsParametriManager>() : Ref<IclsParametriManager>();
}

std::vector<std::string> codici(const std::string& testo) {
    std::vector<std::string> out;
    for (size_t from = 0; !testo.empty() && from <= testo.size();) {
        const size_t bar = std::min(testo.find('|', from), testo.size());
        out.push_back(testo.substr(from, bar - from));
        from = bar + 1;
    }
    return out;
}

// The codes of the rows of the selected-company recordset, in its order.
std::string testoAziende(const Ref<ado::Recordset>& rs) {
    std::string out;
    if (!rs || rs->RecordCount() == 0) return out;
    Ref<ado::Recordset> view = rs->Clone();
    for (view->MoveFirst(); !view->Eof(); view->MoveNext())
        out += (out.empty() ? "" : "|") + shown(view->Fields(Variant("cod_azienda")).Value());
    return out;
}

}  // namespace

GiroJob::GiroJob() : JobCorrelation(kProgId, kControls) {}

bool GiroJob::Elabora(JobArgs& a) {
    return runInTransaction(a, [&] { run(a); });
}

void GiroJob::run(JobArgs& a) {
    auto c = bagOf(a.controlli);
    if (!c) throw vbError(vberr::ObjectVariableNotSet, "a_colControlliUser", kProgId);
    auto v = [&](const char* key) { return c->Esiste(key) ? shown(c->Valore(key)) : std::string(); };
    const std::string tipo = v("ind_tipo_elab") == "C" ? "contabilizza" : "stampa";
    const std::string periodo = "periodicita " + v("ind_period_iva") + " | mesi " + v("indPeriodoLiq") + "/" +
                                v("ind_anno_ini") + "-" + v("indPeriodoLiq_fin") + "/" + v("ind_anno_fine") +
                                " | trimestri " + v("ind_trim_ini") + "/" + v("ind_anno_ini_trim") + "-" +
                                v("ind_trim_fin") + "/" + v("ind_anno_fine_trim");
    const std::string opzioni = "opzioni " + v("flg_elab_contsem") + v("flg_cont_destrim") + v("flg_cont_intrim") +
                                v("flg_reg_fineliq") + v("flg_reg_mese") + " | data " + v("dat_registrazione");
    for (const std::string& azienda : c->Esiste(kAziende) ? codici(shown(c->Valore(kAziende))) : aziendeSelezionate(*c))
        db().ScriviTrace(a.transazione, "ORVBGGenGiroIva | " + tipo + " | azienda " + azienda + " | " + periodo + " | " + opzioni, "");
}

const ClassInfo& clsCrGenGiroIva::classInfo() {
    static const ClassInfo info = [] {
        Members<clsCrGenGiroIva> m("clsCrGenGiroIva", kProgId, guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B75}"),
                                   guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B76}"));
        return correlationMembers(m).build();
    }();
    return info;
}

// ---- The multi-company runner ------------------------------------------------------------------------

Variant clsMultiAzi::TornaParametriMultiAzi(Variant& transazione, Variant& infoSystem) {
    Variant cr(CreateObject(kProgId));
    std::vector<Variant> args{Variant::byRef(transazione), infoSystem.deref()};
    return call(cr, "TornaParametri", args);
}

Variant clsMultiAzi::TornaControlliMultiAzi(Variant& transazione, Variant& infoSystem) {
    Variant cr(CreateObject(kProgId));
    std::vector<Variant> args{Variant::byRef(transazione), infoSystem.deref()};
    Variant bag = call(cr, "TornaControlli", args);
    auto b = bagOf(bag);
    for (auto [key, value] : kDefaults) b->ImpostaValore(key, Variant(value));
    return bag;
}

// The companies of the range in the controls bag (an empty end is open), every row unticked.
Variant clsMultiAzi::LeggiAziende(Variant& transazione, Variant& controlli) {
    auto c = bagOf(controlli);
    auto v = [&](const char* key) { return c && c->Esiste(key) ? vb::Trim(shown(c->Valore(key))) : std::string(); };
    const std::string da = v("cod_azienda_da"), a = v("cod_azienda_a");
    std::string sql = "SELECT cod_azienda, des_azienda FROM SY_AZIENDE WHERE 1 = 1";
    std::vector<Variant> p;
    if (!da.empty()) {
        sql += " AND cod_azienda >= ?";
        p.emplace_back(da);
    }
    if (!a.empty()) {
        sql += " AND cod_azienda <= ?";
        p.emplace_back(a);
    }
    sql += " ORDER BY cod_azienda";
    auto db = CreateObjectAs<IclsDB>(std::string(kDbProgId));
    int32_t modo = db->ApriCn(transazione, "");
    Ref<ado::Recordset> rows;
    try {
        Variant params = Variant::missing();
        if (!p.empty()) {
            SafeArray arr(0, static_cast<int32_t>(p.size()) - 1);
            for (size_t i = 0; i < p.size(); ++i) arr.set(static_cast<int32_t>(i), p[i]);
            params = Variant(std::move(arr));
        }
        rows = db->ApriRecordsetLettura(transazione, sql, params);
    } catch (...) {
        db->ChiudiCn(transazione, modo);
        throw;
    }
    db->ChiudiCn(transazione, modo);
    auto out = ado::Recordset::create();
    out->Fields().Append("cod_azienda", ado::DataType::VarWChar, 10);
    out->Fields().Append("des_azienda", ado::DataType::VarWChar, 80);
    out->Fields().Append("flg_flag", ado::DataType::VarWChar, 1);
    out->Open();
    if (rows && !(rows->Bof() && rows->Eof()))
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            out->appendRow({Variant(shown(rows->Fields(Variant("cod_azienda")).Value())),
                            Variant(shown(rows->Fields(Variant("des_azienda")).Value())), Variant("0")});
    if (out->RecordCount() > 0) out->MoveFirst();
    return Variant(out);
}

const ClassInfo& clsMultiAzi::classInfo() {
    using T = clsMultiAzi;
    using VT = VarType;
    static const ClassInfo info = [] {
        Members<T> m("clsMultiAzi", std::string(kGenGiroIva.multiAzi), guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B77}"),
                     guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B78}"));
        std::vector<ParamInfo> bagP{byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                                    optByRefParam("a_objElabOpzioni")};
        m.method("TornaParametriMultiAzi", bagP, VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaParametriMultiAzi(a[0].deref(), a[1].deref()); });
        m.method("TornaControlliMultiAzi", bagP, VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaControlliMultiAzi(a[0].deref(), a[1].deref()); });
        m.method("LeggiAziende",
                 {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_str1", VT::String),
                  param("a_str2", VT::String), param("a_strWhere", VT::String), param("a_strOrderBy", VT::String),
                  byRefParam("a_colControlliUser"), optParam("a_blnTutte", VT::Boolean, Variant(false))},
                 VT::Object, [](T& o, CallArgs& a) { return o.LeggiAziende(a[0].deref(), a[6].deref()); });
        // The run for the selected companies: the job frame through the client framework's
        // run (at once, or prepared and queued for the job server), the multi-company bit
        // cleared; the companies travel in the controls bag's list.
        m.method("AvviaElaboraMultiAzi",
                 {byRefParam("a_colControlliUser"), byRefParam("a_colFormule"), byRefParam("a_colParametri"),
                  byRefParam("a_objTransazione"), byRefParam("a_enElabActionBKG"), byRefParam("a_vntErrori"),
                  byRefParam("a_vntWarning"), byRefParam("a_strWhere"), param("a_clsGestVal"),
                  byRefParam("a_objInfoSystem"), byRefParam("a_objElabOpzioni"), byRefParam("a_objElabSystem"),
                  byRefParam("a_rsAziende"), byRefParam("a_strSQL"), byRefParam("a_blnTransazioneAttiva"),
                  byRefParam("a_blnWarningBloccanti"), byRefParam("a_objObjectParam"), optByRefParam("a_objElabPianifica")},
                 VT::Boolean, [](T&, CallArgs& a) {
                     // The selected companies go with the controls, so that a queued run posts for them too.
                     if (auto c = bagOf(a[0]); c && hasObject(a[12]))
                         c->AggiungiVoce(kAziende, 0, false, "Aziende selezionate", 3,
                                         Variant(testoAziende(a[12].deref().asObject<ado::Recordset>())));
                     Variant frame(CreateObject(std::string(kGenGiroIva.frame)));
                     Variant app(CreateObject("ORVClientApp.clsClientApp"));
                     a[4].deref().assign(Variant(vb::CLng(a[4].deref()) & ~azione::MultiAzienda));
                     Variant gestVal = a[8].deref(), macro = Variant::nothing();
                     std::vector<Variant> args{Variant::byRef(frame)};
                     for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7}) args.push_back(Variant::byRef(a[i].deref()));
                     args.push_back(Variant::byRef(gestVal));
                     for (size_t i : {9, 10, 11, 13}) args.push_back(Variant::byRef(a[i].deref()));
                     args.push_back(Variant(vb::CBool(a[14].deref())));
                     for (size_t i : {15, 16, 17}) args.push_back(Variant::byRef(a[i].deref()));
                     args.push_back(macro);
                     return Variant(vb::CBool(call(app, "AvviaElaboraRicorsivaBKG", args)));
                 });
        return m.build();
    }();
    return info;
}

}  // namespace orv::batch
