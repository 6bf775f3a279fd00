/*
 * Reads the control bag of the form and turns it into one trace line per selected company, inside
 * the transaction handling of the base class. The multi-company object works on the same kind of
 * bag before the run: it hands out the defaults, then lets a calling application overwrite some of
 * them, and finally starts the job frame. The two sides share no state but the bag and its key
 * names, so a key changed on one side must be changed on the other.
 */
#include "batch/incometransfer/tf_job.h"

#include <chrono>

#include "batch/multi_company.h"
#include "batch/selected_companies.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/income_transfer_keys.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::batch {

namespace {

constexpr const char* kProgId = "ORVBGTfRedditi.clsCrTfRedditi";

// The declarations a run names in its trace, by the key of their box.
constexpr const char* kDichiarazioni[] = {"flg_iva",     "flg_ritenute", "flg_cu",      "flg_unicosc",
                                          "flg_irapsc",  "flg_unicoenc", "flg_irapenc", "flg_unicosp",
                                          "flg_irapsp",  "flg_unicopf",  "flg_irappf",  "flg_studsett",
                                          "flg_param",   "flg_calc_imp"};


}  // namespace

TfRedditiJob::TfRedditiJob() : JobCorrelation(kProgId, tfredditi::kControlli) {}

bool TfRedditiJob::Elabora(JobArgs& a) {
    // An exception from run, such as the one for a missing control bag, ends up as an entry in
    // a.errori; the caller must look there, since the returned value is False after a good run
    // too.
    return runInTransaction(a, [&] { run(a); });
}

void TfRedditiJob::run(JobArgs& a) {
    auto c = a.controlli.optionalObject<IclsParametriManager>();
    if (!c) throw vbError(vberr::ObjectVariableNotSet, "a_colControlliUser", kProgId);
    // A key absent from the bag reads as empty text, so a missing box counts the same as an
    // unticked one.
    auto v = [&](const char* key) { return c->Esiste(key) ? plainText(c->Valore(key)) : std::string(); };
    std::string dichiarazioni;
    // Skipping four characters drops the flg_ prefix, which each key in the table must therefore
    // have: with only flg_iva and flg_cu at "1" the list becomes "iva,cu".
    for (const char* k : kDichiarazioni)
        if (v(k) == "1") dichiarazioni += (dichiarazioni.empty() ? "" : ",") + std::string(k + 4);
    // Built once, ahead of the loop, because only the company differs between the lines. The three
    // export values are joined without a separator: 1, 0 and 1 give "export 101", and an absent
    // one simply shortens the text.
    const std::string dettaglio = "periodo " + v("periodo_anno") + " | dichiarazioni " + dichiarazioni +
                                  " | presentazione " + v("ind_mod_presiva") + " | 770 " + v("ind_tipomod770") + "/" +
                                  v("ind_recup") + " | export " + v("flg_redditi_sole") + v("flg_valida_xml") +
                                  v("flg_export_sole_da_z") + " | cartella " + v("des_pathtemp");
    // With no company selected the loop writes nothing and the run still ends normally.
    for (const std::string& azienda : aziendeSelezionate(*c))
        db().ScriviTrace(a.transazione, "ORVBGTfRedditi | trasferisce | azienda " + azienda + " | " + dettaglio, "");
}

const ClassInfo& clsCrTfRedditi::classInfo() {
    // Built on the first call and shared from then on; the language makes this initialisation
    // thread-safe, and the returned reference stays valid afterwards.
    static const ClassInfo info = [] {
        Members<clsCrTfRedditi> m("clsCrTfRedditi", kProgId, guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A95}"),
                                  guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A96}"));
        return correlationMembers(m).build();
    }();
    return info;
}

// ---- The multi-company object ----------------------------------------------------------------------

Variant clsMultiAziRedditi::TornaParametriMultiAzi(Variant& transazione, Variant& infoSystem) {
    return correlationBag(kProgId, "TornaParametri", transazione, infoSystem);
}

Variant clsMultiAziRedditi::TornaControlliMultiAzi(Variant& transazione, Variant& infoSystem) {
    Variant bag = correlationBag(kProgId, "TornaControlli", transazione, infoSystem);
    auto b = bag.optionalObject<IclsParametriManager>();
    // TornaControlli gives each control the value "0", which suits a tick box but would read as
    // real input in a text or list field, so the keys without the flg_ prefix are blanked.
    for (const Control& c : tfredditi::kControlli)
        if (!c.key.starts_with("flg_")) b->ImpostaValore(std::string(c.key), Variant(""));
    // The tax period of this year's declarations: last year.
    const int anno = static_cast<int>(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year());
    // Must follow the loop above, which blanks the keys without the flg_ prefix, this one
    // included. The year comes from the UTC date: a call in 2025 stores "2024", as text like the
    // other controls.
    b->ImpostaValore("periodo_anno", Variant(std::to_string(anno - 1)));
    return bag;
}

Variant clsMultiAziRedditi::LeggiAziende(Variant& transazione, Variant& infoSystem, Variant& controlli) {
    return listaAziende(transazione, infoSystem, controlli, true);
}

void clsMultiAziRedditi::ImpostaControlliChiamante(Variant& controlli, const std::string& numEsercizio,
                                                   const std::string& prgElabStudi) {
    // The presets are written into the caller's own bag, so there has to be one; here the error
    // goes straight to the caller.
    auto c = controlli.optionalObject<IclsParametriManager>();
    if (!c) throw vbError(vberr::ObjectVariableNotSet, "a_colControlliUser", std::string(kTfRedditi.multiAzi));
    // Blank text leaves the bag's value alone, so the default year survives; " 2023 " is stored as
    // "2023".
    if (!vb::Trim(numEsercizio).empty()) c->ImpostaValore("periodo_anno", Variant(vb::Trim(numEsercizio)));
    // Only the presence of a value matters: the box is ticked and the value itself isn't kept.
    if (!vb::Trim(prgElabStudi).empty()) c->ImpostaValore("flg_studsett", Variant("1"));
}

const ClassInfo& clsMultiAziRedditi::classInfo() {
    using T = clsMultiAziRedditi;
    using VT = VarType;
    static const ClassInfo info = [] {
        Members<T> m("clsMultiAzi", std::string(kTfRedditi.multiAzi), guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A97}"),
                     guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A98}"));
        m.method("TornaParametriMultiAzi", bagMultiAziParams(), VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaParametriMultiAzi(a[0].deref(), a[1].deref()); });
        m.method("TornaControlliMultiAzi", bagMultiAziParams(), VT::Object,
                 [](T& o, CallArgs& a) { return o.TornaControlliMultiAzi(a[0].deref(), a[1].deref()); });
        // The indexes follow the order in leggiAziendeParams, where the controls are the seventh
        // argument; a change to that list must be matched here.
        m.method("LeggiAziende", leggiAziendeParams(), VT::Object, [](T& o, CallArgs& a) { return o.LeggiAziende(a[0].deref(), a[1].deref(), a[6].deref()); });
        m.method("ImpostaControlliChiamante",
                 {byRefParam("a_colControlliUser"), param("a_objInfoSystem"), byRefParam("a_objTransazione"),
                  byRefParam("a_rsRecordset"), param("a_strTipoChiamante", VT::String), param("a_strCodAttivita", VT::String),
                  param("a_strNumEsercizio", VT::String), param("a_strCodArea", VT::String),
                  param("a_strPrgElabStudi", VT::String)},
                 VT::Empty, [](T& o, CallArgs& a) {
                     // Of the nine declared arguments three are used: 0 is the control bag, 6 is
                     // a_strNumEsercizio and 8 is a_strPrgElabStudi. Inserting a parameter in the
                     // list above shifts these indexes.
                     o.ImpostaControlliChiamante(a[0].deref(), vb::CStr(a[6]), vb::CStr(a[8]));
                     return Variant();
                 });
        // Uses nothing of the object itself; the ProgID passed in is what ties the run to this
        // job's frame.
        m.method("AvviaElaboraMultiAzi", avviaElaboraMultiAziParams(), VT::Boolean,
                 [](T&, CallArgs& a) { return avviaElaboraMultiAzi(kTfRedditi.frame, a); });
        return m.build();
    }();
    return info;
}

}  // namespace orv::batch
