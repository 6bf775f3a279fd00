// The client framework's run of a job, as the print/processing forms use it:
//   AvviaElaboraRicorsivaBKG  runs the job frame at once with the action word
//                             it is given, or, when the run options ask for a
//                             background run (BKG), stores the job's arguments
//                             with that word (PreparaElaborazione) and has the
//                             frame validate and queue it for `orvhost jobs`
//   ReportFineElaborazione    the end-of-processing report: the findings of a
//                             run with its identifier, through the answer source
//   ParseSQLPerdataObsoleto   the where clause as it is (no obsolete-date rule here)
// the warning kinds of the application utilities (EsistonoWarningTipo: 1 a
// warning that does not block, 2 one that blocks, 3 one that names a field),
// and the schedule of a job, ORVSystem.clsElabPianifica, with its editor
// ORVSystem.clsEditorPianifica: the editor asks the answer source (a question
// of kind "schedule", opening on the schedule's date and time) for the date and time; an empty answer cancels and
// leaves the schedule empty, a time already past is refused with error 5.
// The print/processing forms' other session services live here too: the
// user's layout rows of an entry (SY_LAYOUT_STAMPE_ELAB) and the packed
// arguments of a run for a group processing (application utilities); the
// background-run test and the export folders (application parameters and
// elaboration system: ORV_EXPORT_DIR, default "./export"); and the test-case
// recorder ORVClient.clsTestCase, whose dialog asks the answer source (a
// question of kind "testcase", titled after the command and opening on the
// name in use) for the test case's name:
// an empty answer cancels, and "mnuTCElimina" deletes the named test case.
#pragma once

#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/module.h"

namespace orv::client::launch {

Variant AvviaElaboraRicorsivaBKG(CallArgs& a);
// The layout rows of (transaction, sub-item, archive document, user query), in their order.
Variant TornaLayoutUtente(CallArgs& a);
// The thirteen run arguments of a group member, packed in one object-parameter bag.
Variant ImpacchettaParametriElaborazione(CallArgs& a);
std::string exportFolder();
void ReportFineElaborazione(CallArgs& a);
bool EsistonoWarningTipo(const Variant& warning, int16_t tipo);

template <class T>
void addClientMembers(Members<T>& m) {
    std::vector<ParamInfo> p{byRefParam("a_objElabora")};
    for (const char* n : {"a_colControlliUser", "a_colFormule", "a_colParametri", "a_objTransazione", "a_enElabActionBKG",
                          "a_vntErrori", "a_vntWarning", "a_strWhere", "a_clsGestVal", "a_objInfoSystem",
                          "a_objElabOpzioni", "a_objElabSystem", "a_strSQL"})
        p.push_back(byRefParam(n));
    p.push_back(optParam("a_blnTransazioneAttiva", VarType::Boolean, Variant(false)));
    for (const char* n : {"a_blnWarningBloccanti", "a_objObjectParam", "a_objElabPianifica"}) p.push_back(optByRefParam(n));
    p.push_back(optByRefParam("a_objVBA"));
    m.method("AvviaElaboraRicorsivaBKG", std::move(p), VarType::Boolean,
             [](T&, CallArgs& a) { return AvviaElaboraRicorsivaBKG(a); });
    m.method("ReportFineElaborazione",
             {byRefParam("a_vntErrori"), byRefParam("a_vntWarning"), optParam("a_strElabGUID", VarType::String, Variant("")),
              optParam("a_strTitolo", VarType::String, Variant("")), optByRefParam("a_frmForm"), optByRefParam("a_blnFlag1"),
              optByRefParam("a_blnFlag2"), optByRefParam("a_strTesto")},
             VarType::Empty, [](T&, CallArgs& a) {
                 ReportFineElaborazione(a);
                 return Variant();
             });
    m.method("ParseSQLPerdataObsoleto", {byRefParam("a_strWhere")}, VarType::String,
             [](T&, CallArgs& a) { return Variant(a[0].deref().isString() ? a[0].deref().asString() : std::string()); });
}

template <class T>
void addUtilityMembers(Members<T>& m) {
    m.method("EsistonoWarningTipo", {optByRefParam("a_vntWarning"), param("a_intTipo", VarType::Integer)}, VarType::Boolean,
             [](T&, CallArgs& a) { return Variant(EsistonoWarningTipo(a[0], a[1].asInteger())); });
    m.method("TornaLayoutUtente",
             {byRefParam("a_objTransazione"), param("a_strSubVoce", VarType::String), optParam("a_lngPrgSubvoce"),
              optParam("a_lngCodQuery", VarType::Long, Variant(int32_t{0}))},
             VarType::Object, [](T&, CallArgs& a) { return TornaLayoutUtente(a); });
    std::vector<ParamInfo> p;
    for (const char* n : {"a_colControlliUser", "a_colFormule", "a_colParametri", "a_strWhere", "a_clsGestVal",
                          "a_objInfoSystem", "a_strSQL", "a_objObjectParam", "a_enElabActionBKG", "a_objElabOpzioni",
                          "a_objElabSystem", "a_blnTransazioneAttiva", "a_rsRecordset"})
        p.push_back(optByRefParam(n));
    m.method("ImpacchettaParametriElaborazione", std::move(p), VarType::Object,
             [](T&, CallArgs& a) { return ImpacchettaParametriElaborazione(a); });
}

// The application parameters' background-run test (jobs run through `orvhost
// jobs`, so it is always offered) and the elaboration system's export folders.
template <class T>
void addParameterMembers(Members<T>& m) {
    m.method("ElaborazioneBKGAbilitata", {optByRefParam("a_objTransazione")}, VarType::Boolean,
             [](T&, CallArgs&) { return Variant(true); });
    m.get("PathExport", {}, VarType::String, [](T&, CallArgs&) { return Variant(exportFolder()); });
    m.get("PathExportLIC", {}, VarType::String, [](T&, CallArgs&) { return Variant(exportFolder()); });
}

// The schedule and its editor.
std::vector<ClassEntry> classEntries();

}  // namespace orv::client::launch
