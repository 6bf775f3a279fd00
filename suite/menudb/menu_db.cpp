/*
 * Publishes the menu database as a dispatch class without state of its own: its calls that reach
 * the database create an ORVDB.clsDB object for the occasion and hand it the caller's transaction.
 * One handler serves the three query names; it opens the connection, reads and closes again,
 * whether the read succeeds or throws.
 */
#include "suite/menudb/menu_db.h"

#include "platform/com/class_registry.h"
#include "suite/db/database_service.h"

namespace orv {

const ClassInfo& clsMenuDB::classInfo() {
    using T = clsMenuDB;
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const ClassInfo info = [] {
        Members<T> m("clsMenuDB", "ORVMenuDB.clsMenuDB", guid("{6A0F2C84-3D91-4B57-A2E6-91C4B8D07F31}"),
                     guid("{6A0F2C84-3D91-4B57-A2E6-91C4B8D07F32}"));
        m.method("EseguiStoredProcedure",
                 {byRefParam("a_objTransazione"), param("a_strNome", VarType::String), param("a_avntValori"),
                  param("a_alngDirezioni"), optParam("a_lngOpzione", VarType::Long, Variant(int32_t{0}))},
                 VarType::Variant, [](T&, CallArgs& a) {
                     auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
                     return db->EseguiStoredProcedure(a[0], a[1].asString(), a[2], a[3], a[4].asLong());
                 });
        // A trace line of the print/processing forms, to SY_TRACE.
        m.method("ScriviTrace", {byRefParam("a_objTransazione"), param("a_strTesto", VarType::String), optParam("a_strExtra")},
                 VarType::Empty, [](T&, CallArgs& a) {
                     CreateObjectAs<IclsDB>("ORVDB.clsDB")->ScriviTrace(a[0], a[1].asString(), "");
                     return Variant();
                 });
        // Whether a multi-company entry is refused in this session: never here, one company database per session.
        m.method("VerificaMultiAzienda", {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem")}, VarType::Boolean,
                 [](T&, CallArgs&) { return Variant(false); });
        for (const char* name : {"ApriRsSistema", "ApriRsAzienda", "EseguiQuery"})
            m.method(name,
                     {byRefParam("a_objTransazione"), param("a_strSQL", VarType::String), optParam("a_vntParametri"),
                      optByRefParam("a_objRecordset")},
                     VarType::Object, [](T&, CallArgs& a) {
                         auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
                         // ApriCn's answer must go back to ChiudiCn on both paths below, since it
                         // is what ties the close to this particular open.
                         int32_t modo = db->ApriCn(a[0], "");
                         Ref<ado::Recordset> rs;
                         try {
                             rs = db->ApriRecordset(a[0], a[1].asString(), a.given(2) ? a[2].deref() : Variant::missing());
                         } catch (...) {
                             try {
                                 db->ChiudiCn(a[0], modo);
                             } catch (...) {  // the read's own error is the one to report
                             }
                             // Standing outside the inner catch, this rethrows the read's
                             // exception even when the close failed too.
                             throw;
                         }
                         // After a good read a failing close does reach the caller, and
                         // a_objRecordset is then left unassigned.
                         db->ChiudiCn(a[0], modo);
                         Variant r(rs);
                         // The optional argument and the return value carry the same recordset.
                         if (a.given(3)) a[3].assign(r);
                         return r;
                     });
        return m.build();
    }();
    return info;
}

}  // namespace orv
