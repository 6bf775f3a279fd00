/*
 * Writes one trace line per selected company with the options of the run, and offers the
 * multi-company object that prepares and launches it. GiroJob::run turns the controls into text
 * once and repeats it for each code from aziendeSelezionate. clsMultiAzi takes its bags from the
 * correlation named by kProgId, sets the starting values, lists the companies and hands the launch
 * to avviaElaboraMultiAzi, which stores the codes under the entry aziendeSelezionate reads first.
 */
#include "batch/vatgiro/giro_job.h"

#include "batch/multi_company.h"
#include "batch/selected_companies.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/giro_keys.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::batch {

namespace {

constexpr const char* kProgId = "ORVBGGenGiroIva.clsCrGenGiroIva";

// The controls' defaults other than "0": posting, every periodicity, no periods, no date.
constexpr std::pair<const char*, const char*> kDefaults[] = {
    {"ind_tipo_elab", "C"}, {"ind_period_iva", ""}, {"indPeriodoLiq", ""}, {"ind_anno_ini", ""},
    {"indPeriodoLiq_fin", ""}, {"ind_anno_fine", ""}, {"ind_trim_ini", ""}, {"ind_anno_ini_trim", ""},
    {"ind_trim_fin", ""}, {"ind_anno_fine_trim", ""}, {"dat_registrazione", ""}, {"cod_azienda_da", ""},
    {"cod_azienda_a", ""},
};


}  // namespace

GiroJob::GiroJob() : JobCorrelation(kProgId, giro::kControlli) {}

bool GiroJob::Elabora(JobArgs& a) {
    return runInTransaction(a, [&] { run(a); });
}

void GiroJob::run(JobArgs& a) {
    auto c = a.controlli.optionalObject<IclsParametriManager>();
    // Without a controls bag the run stops here, before any trace is written.
    if (!c) throw vbError(vberr::ObjectVariableNotSet, "a_colControlliUser", kProgId);
    // A key the bag lacks reads as "", so it leaves a gap in the trace and does not end the run.
    auto v = [&](const char* key) { return c->Esiste(key) ? plainText(c->Valore(key)) : std::string(); };
    // Only "C" counts as posting; any other value, or none, is traced as "stampa".
    const std::string tipo = v("ind_tipo_elab") == "C" ? "contabilizza" : "stampa";
    // Every part is printed, blank or not. Months 1/2024 to 3/2024 with no quarters give "mesi
    // 1/2024-3/2024 | trimestri /-/".
    const std::string periodo = "periodicita " + v("ind_period_iva") + " | mesi " + v("indPeriodoLiq") + "/" +
                                v("ind_anno_ini") + "-" + v("indPeriodoLiq_fin") + "/" + v("ind_anno_fine") +
                                " | trimestri " + v("ind_trim_ini") + "/" + v("ind_anno_ini_trim") + "-" +
                                v("ind_trim_fin") + "/" + v("ind_anno_fine_trim");
    // The five flags are joined without separators and are told apart by position: 1, 0, 1, 0, 0
    // reads "opzioni 10100".
    const std::string opzioni = "opzioni " + v("flg_elab_contsem") + v("flg_cont_destrim") + v("flg_cont_intrim") +
                                v("flg_reg_fineliq") + v("flg_reg_mese") + " | data " + v("dat_registrazione");
    // The texts above do not depend on the company, so only the code changes from line to line. An
    // empty selection writes nothing.
    for (const std::string& azienda : aziendeSelezionate(*c))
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
    return correlationBag(kProgId, "TornaParametri", transazione, infoSystem);
}

Variant clsMultiAzi::TornaControlliMultiAzi(Variant& transazione, Variant& infoSystem) {
    Variant bag = correlationBag(kProgId, "TornaControlli", transazione, infoSystem);
    auto b = bag.optionalObject<IclsParametriManager>();
    // Sets just the keys in kDefaults, after the correlation has filled the bag; every other
    // control keeps the value it came with.
    for (auto [key, value] : kDefaults) b->ImpostaValore(key, Variant(value));
    return bag;
}

// The companies of the session: see listaAziende.
Variant clsMultiAzi::LeggiAziende(Variant& transazione, Variant& infoSystem, Variant& controlli) {
    // `false` leaves out the VAT-group columns, so the rows have only the code, the description
    // and the tick.
    return listaAziende(transazione, infoSystem, controlli, false);
}

const ClassInfo& clsMultiAzi::classInfo() {
    using T = clsMultiAzi;
    using VT = VarType;
    // Each lambda maps late-bound positions to typed arguments. The indexes follow the parameter
    // lists in multi_company.cpp, so a parameter inserted there shifts them here.
    static const ClassInfo info = [] {
        Members<T> m("clsMultiAzi", std::string(kGenGiroIva.multiAzi), guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B77}"),
                     guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B78}"));
        m.method("TornaParametriMultiAzi", bagMultiAziParams(), VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaParametriMultiAzi(a[0].deref(), a[1].deref()); });
        m.method("TornaControlliMultiAzi", bagMultiAziParams(), VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaControlliMultiAzi(a[0].deref(), a[1].deref()); });
        // Of the eight arguments only the transaction, the system information and the controls
        // bag, a[6], are passed on; the two strings, the where and order texts and a_blnTutte do
        // not affect the list.
        m.method("LeggiAziende", leggiAziendeParams(), VT::Object,
                 [](T& o, CallArgs& a) { return o.LeggiAziende(a[0].deref(), a[1].deref(), a[6].deref()); });
        // The object itself holds no state for the launch: the shared body needs only the frame's
        // name and the call's arguments.
        m.method("AvviaElaboraMultiAzi", avviaElaboraMultiAziParams(), VT::Boolean,
                 [](T&, CallArgs& a) { return avviaElaboraMultiAzi(kGenGiroIva.frame, a); });
        return m.build();
    }();
    return info;
}

}  // namespace orv::batch
