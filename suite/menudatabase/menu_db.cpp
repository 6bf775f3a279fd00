#include "suite/menudatabase/menu_db.h"

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/db/transaction.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"

namespace orv {

namespace {

// A read on the caller's transaction, "?" markers bound to `values`; the
// connection is opened and closed around it when it was closed.
Ref<ado::Recordset> read(Variant& tr, const std::string& sql, const Variant& values) {
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    ConnectionScope cn(*db, tr);
    Ref<ado::Recordset> rs = db->ApriRecordset(tr, sql, values);
    cn.close();
    return rs;
}

// A query on a connection of its own whose every statement is read-only
// (SQLite query_only; a PostgreSQL session whose transactions are read-only),
// so that a statement that would write is refused by the engine and writes
// nothing; each column of the rows as it was read.
Ref<ado::Recordset> readOnly(const Variant& tr, const std::string& sql) {
    auto conn = db::connect(db::transactionOf(tr).databaseSetting());
    conn->execute(conn->engine() == db::Engine::SQLite ? "PRAGMA query_only = ON" : "SET default_transaction_read_only = on", {});
    auto rows = conn->query(sql, {});
    auto rs = ado::Recordset::create();
    const size_t n = rows->columns().size();
    for (size_t i = 0; i < n; ++i) rs->Fields().Append("c" + std::to_string(i), ado::DataType::Variant);
    rs->Open();
    while (rows->next()) {
        std::vector<Variant> values;
        for (size_t i = 0; i < n; ++i) values.push_back(rows->value(i));
        rs->appendRow(std::move(values));
    }
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

// The multi-company module of the company database: its row in SY_MODULI_ATTIVI
// with flg_attivo "0" switches the multi-company entries off; without the row,
// or with it on, they run.
constexpr const char* kModuloMultiAzienda = "MULTIAZIENDA";

bool multiAziendaSpenta(Variant& tr) {
    auto rs = read(tr, "SELECT flg_attivo FROM SY_MODULI_ATTIVI WHERE cod_modulo = ?",
                   Variant(SafeArray::of({Variant(kModuloMultiAzienda)})));
    if (!rs || (rs->Bof() && rs->Eof())) return false;
    rs->MoveFirst();
    const Variant flag = rs->value(0);
    return !flag.isNull() && vb::Trim(vb::CStr(flag)) == "0";
}

}  // namespace

const ClassInfo& clsMenuDB::classInfo() {
    using T = clsMenuDB;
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
        // Whether a multi-company entry is refused in this session: when the company database
        // has its multi-company module switched off.
        m.method("VerificaMultiAzienda", {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem")}, VarType::Boolean,
                 [](T&, CallArgs& a) { return Variant(multiAziendaSpenta(a[0])); });
        // A configuration's own query, which may only read: the rows by position (c0, c1, ...).
        m.method("ApriRsSolaLettura", {byRefParam("a_objTransazione"), param("a_strSQL", VarType::String)}, VarType::Object,
                 [](T&, CallArgs& a) { return Variant(readOnly(a[0].deref(), a[1].asString())); });
        for (const char* name : {"ApriRsSistema", "ApriRsAzienda", "EseguiQuery"})
            m.method(name,
                     {byRefParam("a_objTransazione"), param("a_strSQL", VarType::String), optParam("a_vntParametri"),
                      optByRefParam("a_objRecordset")},
                     VarType::Object, [](T&, CallArgs& a) {
                         Variant r(read(a[0], a[1].asString(), a.given(2) ? a[2].deref() : Variant::missing()));
                         if (a.given(3)) a[3].assign(r);
                         return r;
                     });
        return m.build();
    }();
    return info;
}

}  // namespace orv
