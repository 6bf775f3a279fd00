// The database service: connection nesting, reads into recordsets, statements,
// procedures, trace lines, and the member table that gives each operation all
// of its names.
#include "suite/db/db_service.h"
#include "suite/db/entry_trace.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <span>

#include "platform/com/vb.h"
#include "suite/db/batch_writer.h"
#include "suite/db/sql_rewriter.h"
#include "suite/db/stored_procedures.h"
#include "suite/db/work_unit.h"

namespace orv::db {
namespace {

constexpr const char* kSource = "ORVDB.clsDB";

ComError stateError(const std::string& text) { return ComError(dberr::State, text, kSource); }

// Runs one member's work on transaction object `t`. An engine's refusal that
// leaves it is noted with the database it came from and the words of the
// object's road, for the entry that will show it and the trace that keeps it.
template <class Body>
decltype(auto) noted(TransactionState& t, Body&& body) {
    try {
        return body();
    } catch (const ComError& e) {
        const Session& s = t.session();
        noteRefusal(e.description(), {s.connection ? s.connection->setting() : t.databaseSetting(), t.traceRoad});
        throw;
    }
}

// The transaction's connection for one call: a connection of its own for
// this call alone when the caller has not opened one.
class UseConnection {
public:
    explicit UseConnection(TransactionState& t) : s_(t.session()) {
        if (!s_.connection) {
            setting_ = t.databaseSetting();
            s_.connection = reuse(setting_);
            temporary_ = true;
        }
        // Another transaction's session is not this object's to keep reads in between opens.
        level_ = temporary_ || t.bound ? 0 : t.openLevel;
        t.armFailure();
    }
    ~UseConnection() {
        if (temporary_) {
            keep(setting_, std::move(s_.connection));
            s_.described.clear();
            s_.reads.clear();
        }
    }
    UseConnection(const UseConnection&) = delete;
    UseConnection& operator=(const UseConnection&) = delete;
    Connection& operator*() const { return *s_.connection; }
    Connection* operator->() const { return s_.connection.get(); }
    Session& session() const { return s_; }
    ReadScope scope() const { return {s_.transactionOpen, level_}; }

private:
    Session& s_;
    std::string setting_;
    bool temporary_ = false;
    int32_t level_ = 0;
};

ado::DataType adoType(const ColumnType& t) {
    switch (t.kind) {
        case ValueKind::Integer: return ado::DataType::Integer;
        case ValueKind::Double: return ado::DataType::Double;
        case ValueKind::Decimal: return t.scale < 0 ? ado::DataType::Double : ado::DataType::Numeric;
        case ValueKind::Text: return ado::DataType::VarWChar;
        case ValueKind::Date: return ado::DataType::DBTimeStamp;
        case ValueKind::Boolean: return ado::DataType::Boolean;
        case ValueKind::Native: break;
    }
    return ado::DataType::Variant;
}

// What a read makes of a statement's columns: the recordset's fields, and the
// one table they all come from (empty when not one). Built on the first read
// and kept with the statement's column description.
struct ReadShape {
    std::string sql;  // the caller's text it was built for (spellings come from it)
    std::shared_ptr<const ado::FieldLayout> layout;
    std::string uniqueTable;
};

std::shared_ptr<const ReadShape> readShape(UseConnection& c, const std::string& sql, ColumnSet& set) {
    if (auto known = std::static_pointer_cast<const ReadShape>(set.derived); known && known->sql == sql) return known;
    auto shape = std::make_shared<ReadShape>();
    shape->sql = sql;
    auto proto = ado::Recordset::create();  // its checks of each field, once per statement
    std::vector<std::string> words;  // the caller's spelling, for names PostgreSQL folded
    if (c->engine() == Engine::PostgreSQL) words = spelledNames(sql);
    std::set<std::string> tables;
    for (auto& col : set.columns) {
        const CatalogueTable* tab = col.baseTable.empty() ? nullptr : c.session().table(col.baseTable);
        const CatalogueColumn* cc = tab && !col.baseColumn.empty() ? tab->column(col.baseColumn) : nullptr;
        if (cc && cc->type.kind != ValueKind::Native) {
            // The catalogue's type decides how the value decodes; the engine's text
            // form of a computed or loosely typed column stays as the engine gave it.
            col.type = cc->type;
        }
        ado::FieldInfo fi;
        if (cc && sameName(col.name, cc->name)) fi.name = cc->name;
        else {
            auto w = std::find_if(words.begin(), words.end(), [&](const std::string& x) { return sameName(x, col.name); });
            if (w != words.end()) fi.name = *w;
            else if (auto g = columnSpelling(col.name); !g.empty()) fi.name = g;
            else fi.name = col.name;
        }
        fi.type = adoType(col.type);
        fi.definedSize = col.type.kind == ValueKind::Text ? col.type.width : 0;
        fi.precision = static_cast<uint8_t>(std::clamp(col.type.precision, 0, 255));
        fi.numericScale = static_cast<uint8_t>(std::clamp(col.type.scale, 0, 255));
        fi.attributes = ado::adFldUpdatable | ado::adFldIsNullable | ado::adFldMayBeNull |
                        (cc && cc->key ? ado::adFldKeyColumn : 0);
        fi.baseTable = tab ? tab->name : col.baseTable;
        fi.baseColumn = cc ? cc->name : col.baseColumn;
        if (!fi.baseTable.empty()) tables.insert(fi.baseTable);
        // Two columns of one name (a join of tables sharing a column): the second is qualified.
        if (proto->fieldIndex(fi.name) >= 0) fi.name = (fi.baseTable.empty() ? "Expr" : fi.baseTable) + "." + fi.name;
        proto->appendField(std::move(fi));
    }
    if (tables.size() == 1) shape->uniqueTable = *tables.begin();
    shape->layout = proto->layout();
    set.derived = shape;
    return shape;
}

// The recordset of a query's rows, kept by the read cache.
Ref<ado::Recordset> recordsetOf(UseConnection& c, const std::string& sql, std::span<const Variant> values, Rows& rows);

// One of the configuration reads that is to go to the engine, with the others
// not yet kept in the same exchange where the engine gains by it (PostgreSQL)
// and what they return will be kept: its recordset, or nullptr when it did not
// run so (then the caller's own read reports any failure). The others that
// fail are left to their own reads.
Ref<ado::Recordset> readConfigurationTogether(UseConnection& c, const std::string& sql) {
    ReadCache& kept = c.session().reads;
    if (c->engine() == Engine::SQLite || !c.scope().keepsConfiguration() ||
        std::find(kConfigurationReads.begin(), kConfigurationReads.end(), sql) == kConfigurationReads.end())
        return {};
    std::vector<std::string> texts{sql};
    for (auto other : kConfigurationReads)
        if (other != sql && !kept.keepsConfiguration(other)) texts.emplace_back(other);
    if (texts.size() < 2) return {};
    auto rows = c->queryAhead(texts);
    Ref<ado::Recordset> asked;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!rows[i]) continue;
        auto rs = recordsetOf(c, texts[i], {}, *rows[i]);
        if (i == 0) asked = rs;
    }
    return asked;
}

Ref<ado::Recordset> readRecordset(TransactionState& t, const std::string& sql, const Variant& valori) {
    auto values = parameterValues(valori);
    UseConnection c(t);
    if (auto known = c.session().reads.find(sql, values)) return known;
    if (values.empty())
        if (auto together = readConfigurationTogether(c, sql)) return together;
    auto rows = c->query(sql, values);
    return recordsetOf(c, sql, values, *rows);
}

Ref<ado::Recordset> recordsetOf(UseConnection& c, const std::string& sql, std::span<const Variant> values, Rows& rows) {
    ReadCache& kept = c.session().reads;
    auto shape = readShape(c, sql, rows.columnSet());
    auto rs = ado::Recordset::create(shape->layout);
    rs->Open();
    ado::RowWriter out(*rs);
    while (rows.next()) {
        out.begin();
        rows.readRow(out);
        out.end();
    }
    if (!shape->uniqueTable.empty()) rs->setProperty("Unique Table", Variant(shape->uniqueTable));
    if (rs->RecordCount() > 0) rs->MoveFirst();
    kept.keep(sql, values, c.scope(), *rs);
    return rs;
}

// Runs `body` as one unit inside the caller's transaction (a savepoint), or in
// a transaction of its own when the caller has none: it happens whole or not at all.
template <class F>
void atomically(Connection& c, F&& body) {
    WorkUnit unit(c, "orv_unit");
    body();
    unit.keep();
}

}  // namespace

std::vector<Variant> parameterValues(const Variant& valori) {
    const Variant& d = valori.deref();
    if (d.isMissing() || d.isEmpty()) return {};
    if (!d.isArray()) return {d};
    const SafeArray& a = d.asArray();
    if (a.dims() > 1) throw vbError(vberr::InvalidCall, "the parameter values must be a one-dimensional array", kSource);
    std::vector<Variant> out;
    out.reserve(a.size());
    for (const auto& v : a.data()) out.push_back(v.deref());
    return out;
}

int32_t clsDB::ApriCn(Variant& transazione, const std::string&) {
    TransactionState& t = transactionOf(transazione);
    Session& s = t.session();
    if (s.connection) {
        ++t.openLevel;
        return 0;
    }
    s.connection = reuse(t.databaseSetting());
    t.openLevel = 1;
    t.armFailure();
    return 1;
}

void clsDB::ChiudiCn(Variant& transazione, int32_t& modo) {
    TransactionState& t = transactionOf(transazione);
    if (modo == 0) {  // a nested open, or a caller that did not open: the connection stays
        if (t.openLevel > 1) --t.openLevel;
        if (!t.bound) t.own->reads.closed(t.openLevel);
        return;
    }
    if (modo != 1) throw vbError(vberr::InvalidCall, "ChiudiCn: unknown open mode " + std::to_string(modo), kSource);
    if (t.bound) throw stateError("ChiudiCn: the transaction object works inside another transaction (TransazioneDaToken)");
    Session& s = *t.own;
    if (!s.connection || t.openLevel == 0)
        throw stateError("ChiudiCn: the connection of the transaction object is not open");
    bool pending = s.transactionOpen;
    if (pending) {
        try {
            s.end(false);
        } catch (...) {
        }
    }
    writeWaitingTraces(*s.connection);
    keep(t.databaseSetting(), std::move(s.connection));
    s.described.clear();
    s.reads.clear();
    t.openLevel = 0;
    if (pending) throw stateError("ChiudiCn: a transaction was still open on the connection; it has been rolled back");
}

Ref<ado::Recordset> clsDB::ApriRecordsetLettura(Variant& transazione, const std::string& sql, const Variant& valori) {
    TransactionState& t = transactionOf(transazione);
    return noted(t, [&] { return readRecordset(t, sql, valori); });
}

Ref<ado::Recordset> clsDB::ApriRecordset(Variant& transazione, const std::string& sql, const Variant& valori) {
    TransactionState& t = transactionOf(transazione);
    return noted(t, [&] { return readRecordset(t, sql, valori); });
}

Ref<ado::Recordset> clsDB::AggiornaBatch(Variant& transazione, const Ref<ado::Recordset>& rs, const std::string&,
                                         int16_t) {
    TransactionState& t = transactionOf(transazione);
    if (!rs) throw vbError(vberr::ObjectVariableNotSet, "AggiornaBatch: the recordset is Nothing", kSource);
    return noted(t, [&] {
        UseConnection c(t);
        if (Variant unique = rs->Properties("Unique Table"); unique.isString())
            c.session().reads.wroteTable(unique.asString());
        writeBatch(c.session(), *rs);
        return rs;
    });
}

Ref<ado::Recordset> clsDB::WriteThenRead(Variant& transazione, const Ref<ado::Recordset>& rs, const std::string&,
                                         int16_t, const std::string& sql, const Variant& valori) {
    TransactionState& t = transactionOf(transazione);
    if (!rs) throw vbError(vberr::ObjectVariableNotSet, "AggiornaBatch: the recordset is Nothing", kSource);
    return noted(t, [&]() -> Ref<ado::Recordset> {
        UseConnection c(t);
        ReadCache& kept = c.session().reads;
        if (Variant unique = rs->Properties("Unique Table"); unique.isString()) kept.wroteTable(unique.asString());
        // Values the read refuses, or a read the cache answers, leave the write alone.
        std::vector<Variant> values;
        bool readable = true;
        try {
            values = parameterValues(valori);
        } catch (const ComError&) {
            readable = false;
        }
        if (!readable || kept.find(sql, values)) {
            writeBatch(c.session(), *rs);
            return {};
        }
        FollowingRead next{sql, values, {}};
        writeBatch(c.session(), *rs, &next);
        if (!next.rows) return {};
        return recordsetOf(c, sql, values, *next.rows);
    });
}

void clsDB::ReadAhead(Variant& transazione, std::span<const std::string> sqls) {
    TransactionState& t = transactionOf(transazione);
    // On a connection opened for this call alone what is read would go with
    // it; SQLite reads in process, where reading together gains nothing.
    if (!t.session().connection || t.session().connection->engine() == Engine::SQLite) return;
    UseConnection c(t);
    ReadCache& kept = c.session().reads;
    std::vector<std::string> ahead;
    for (const auto& sql : sqls)
        if (!kept.keepsEmpty(sql) && std::find(ahead.begin(), ahead.end(), sql) == ahead.end() && readsNothing(sql))
            ahead.push_back(sql);
    if (ahead.empty()) return;
    auto rows = noted(t, [&] { return c->queryAhead(ahead); });
    for (size_t i = 0; i < ahead.size(); ++i)
        if (rows[i]) recordsetOf(c, ahead[i], {}, *rows[i]);
}

void clsDB::IniziaTransazione(Variant& transazione) {
    TransactionState& t = transactionOf(transazione);
    noted(t, [&] { t.session().begin(); });
}

namespace {

// Ends the transaction of `t`: commits (under the object's commit condition,
// or as a rollback for a run that keeps nothing) or rolls back.
void endTransaction(TransactionState& t, bool conferma) {
    Session& s = t.session();
    if (conferma && t.commitsRollBack) {
        s.end(false);
        return;
    }
    if (conferma && t.commitCondition && s.connection && s.transactionOpen) {
        int64_t changed = 0;
        try {
            changed = s.connection->execute(t.commitCondition->sql, t.commitCondition->values);
        } catch (...) {
            s.end(false);
            throw;
        }
        if (changed != 1) {
            s.end(false);
            throw ComError(dberr::RowChanged, t.commitCondition->refusal, kSource);
        }
        s.end(true);
        t.commitCondition.reset();
        return;
    }
    s.end(conferma);
}

}  // namespace

void clsDB::TerminaTransazione(Variant& transazione, bool conferma) {
    TransactionState& t = transactionOf(transazione);
    Session& s = t.session();
    // Out of the transaction, the refusals the entries showed in part go to the trace whole.
    struct Traces {
        Session& s;
        ~Traces() {
            if (s.connection) writeWaitingTraces(*s.connection);
        }
    } traces{s};
    noted(t, [&] { endTransaction(t, conferma); });
}

int32_t clsDB::EseguiSQL(Variant& transazione, const std::string& sql, const Variant& valori) {
    auto values = parameterValues(valori);
    TransactionState& t = transactionOf(transazione);
    return noted(t, [&] {
        UseConnection c(t);
        c.session().reads.wrote(sql);
        return static_cast<int32_t>(c->execute(sql, values));
    });
}

Variant clsDB::EseguiStoredProcedure(Variant& transazione, const std::string& nome, const Variant& valori,
                                     const Variant& direzioni, int32_t) {
    TransactionState& t = transactionOf(transazione);
    auto values = parameterValues(valori);
    auto dirs = parameterValues(direzioni);
    if (!dirs.empty() && dirs.size() != values.size())
        throw vbError(vberr::InvalidCall,
                      "EseguiStoredProcedure: " + std::to_string(values.size()) + " values but " +
                          std::to_string(dirs.size()) + " directions",
                      kSource);
    for (const auto& d : dirs)
        if (vb::CLng(d) != 1)
            throw vbError(vberr::InvalidCall, "EseguiStoredProcedure: only input arguments (direction 1) are supported",
                          kSource);
    const Procedure* proc = findProcedure(vb::Trim(nome));
    if (!proc) throw ComError(dberr::Command, "EseguiStoredProcedure: no procedure \"" + nome + "\"", kSource);
    UseConnection c(t);
    // What the procedure runs forgets what it may change, as each statement
    // through the session does.
    ReadCache& kept = c.session().reads;
    c->watchStatements([&kept](std::string_view sql) { kept.wrote(sql); });
    struct Unwatch {
        Connection& c;
        ~Unwatch() { c.watchStatements({}); }
    } unwatch{*c};
    noted(t, [&] { atomically(*c, [&] { (*proc)(*c, values); }); });
    return Variant::nothing();
}

void clsDB::ScriviTrace(Variant& transazione, const std::string& testo, const std::string& extra) {
    UseConnection c(transactionOf(transazione));
    writeTrace(*c, extra.empty() ? testo : testo + " | " + extra);
}

Variant clsDB::ClonaTransazione(Variant& sorgente) { return Variant(cloneTransaction(transactionOf(sorgente))); }

void clsDB::TransazioneDaToken(Variant& transazione, const std::string& token) {
    TransactionState& t = transactionOf(transazione);
    std::string k = vb::Trim(token);
    if (k.empty()) t.bound.reset();
    else t.bound = sessionFromToken(k);
}

namespace {
// Savepoint names are spliced into SQL text: only plain identifiers pass.
void checkSavepointName(const std::string& nome) {
    const bool plain = !nome.empty() && nome.size() <= 63 && !std::isdigit(static_cast<unsigned char>(nome[0])) &&
                       std::all_of(nome.begin(), nome.end(), [](char ch) {
                           return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
                       });
    if (!plain) throw vbError(vberr::InvalidCall, "not a savepoint name: \"" + nome + "\"", kSource);
}
}  // namespace

bool clsDB::Savepoint(Variant& transazione, const std::string& nome) {
    checkSavepointName(nome);
    Session& s = transactionOf(transazione).session();
    if (!s.connection || !s.transactionOpen) return false;
    s.connection->savepoint(nome);  // it changes no data: what the session keeps still holds
    return true;
}

void clsDB::EndSavepoint(Variant& transazione, const std::string& nome, bool keep) {
    checkSavepointName(nome);
    TransactionState& t = transactionOf(transazione);
    Session& s = t.session();
    if (!s.connection || !s.transactionOpen)
        throw stateError("EndSavepoint: no transaction is open on the transaction object");
    noted(t, [&] {
        if (!keep) s.connection->rollbackTo(nome);
        s.connection->release(nome);
    });
    // Only an undone unit may take back what the session read since it began.
    if (!keep) s.reads.transactionChanged();
}

void clsDB::CheckReferences(Variant& transazione) {
    TransactionState& t = transactionOf(transazione);
    Session& s = t.session();
    if (!s.connection || !s.transactionOpen) return;
    noted(t, [&] { s.connection->checkReferences(); });
}

const ClassInfo& clsDB::classInfo() {
    using T = clsDB;
    // Each operation is one lambda, registered under every name the callers use;
    // a trailing by-reference argument, when given, receives the result too.
    auto open = [](T& o, CallArgs& a) {
        int32_t m = o.ApriCn(a[0], a.given(1) ? vb::CStr(a[1]) : std::string());
        if (a.given(2)) a[2].assign(Variant(m));
        return Variant(m);
    };
    auto close = [](T& o, CallArgs& a) {
        int32_t m = a.given(1) ? vb::CLng(a[1]) : 0;
        o.ChiudiCn(a[0], m);
        return Variant();
    };
    auto recordset = [](bool lookup) {
        return [lookup](T& o, CallArgs& a) {
            Variant values = a.given(2) ? a[2] : Variant::missing();
            auto rs = lookup ? o.ApriRecordsetLettura(a[0], vb::CStr(a[1]), values)
                             : o.ApriRecordset(a[0], vb::CStr(a[1]), values);
            if (a.given(3)) a[3].assign(Variant(rs));
            return Variant(rs);
        };
    };
    auto batch = [](T& o, CallArgs& a) {
        auto rs = a[1].asObject<ado::Recordset>();
        auto out = o.AggiornaBatch(a[0], rs, a.given(2) ? vb::CStr(a[2]) : std::string(),
                                   a.given(3) ? vb::CInt(a[3]) : int16_t{0});
        if (a.given(4)) a[4].assign(Variant(out));
        return Variant(out);
    };
    auto exec = [](T& o, CallArgs& a) {
        int32_t n = o.EseguiSQL(a[0], vb::CStr(a[1]), a.given(2) ? a[2] : Variant::missing());
        if (a.given(3)) a[3].assign(Variant(n));
        return Variant(n);
    };
    auto proc = [](T& o, CallArgs& a) {
        Variant r = o.EseguiStoredProcedure(a[0], vb::CStr(a[1]), a.given(2) ? a[2] : Variant::missing(),
                                            a.given(3) ? a[3] : Variant::missing(), a.given(4) ? vb::CLng(a[4]) : 0);
        if (a.given(5)) a[5].assign(r);
        return r;
    };
    auto clone = [](T& o, CallArgs& a) {
        Variant r = o.ClonaTransazione(a[0]);
        if (a.given(1)) a[1].assign(r);
        return r;
    };
    auto trans = [] { return byRefParam("a_objTransazione"); };
    std::vector<ParamInfo> openP{trans(), optParam("a_strNome", VarType::String, Variant("")), optByRefParam("a_lngModo")};
    std::vector<ParamInfo> closeP{trans(), optByRefParam("a_lngModo")};
    std::vector<ParamInfo> rsP{trans(), param("a_strSQL", VarType::String), optParam("a_vntParametri"),
                               optByRefParam("a_objRS")};
    std::vector<ParamInfo> batchP{trans(), byRefParam("a_objRS"), optParam("a_strUtente", VarType::String),
                                  optParam("a_intColonne"), optByRefParam("a_objRSRisultato")};
    std::vector<ParamInfo> execP{trans(), param("a_strSQL", VarType::String), optParam("a_vntParametri"),
                                 optByRefParam("a_lngRecordModificati")};
    static const ClassInfo info =
        Members<T>("clsDB", "ORVDB.clsDB", clsid, IclsDB::iid)
            .method("ApriCn", openP, VarType::Long, open)
            .method("ChiudiCn", closeP, VarType::Empty, close)
            .method("ApriRecordsetLettura", rsP, VarType::Object, recordset(true))
            .method("ApriRecordset", rsP, VarType::Object, recordset(false))
            .method("AggiornaBatch", batchP, VarType::Object, batch)
            .method("ApriConnessione", openP, VarType::Long, open)
            .method("ChiudiConnessione", closeP, VarType::Empty, close)
            .method("IniziaTransazione", {trans()}, VarType::Empty,
                    [](T& o, CallArgs& a) { o.IniziaTransazione(a[0]); return Variant(); })
            .method("TerminaTransazione", {trans(), param("a_blnConferma", VarType::Boolean)}, VarType::Empty,
                    [](T& o, CallArgs& a) { o.TerminaTransazione(a[0], a[1].asBool()); return Variant(); })
            .method("EseguiSQL", execP, VarType::Long, exec)
            .method("EseguiStoredProcedure",
                    {trans(), param("a_strNome", VarType::String), optParam("a_vntValori"), optParam("a_vntDirezioni"),
                     optParam("a_lngOpzione"), optByRefParam("a_objRisultato")},
                    VarType::Object, proc)
            .method("ScriviTrace", {trans(), param("a_strTesto", VarType::String), optParam("a_strExtra", VarType::String, Variant(""))},
                    VarType::Empty,
                    [](T& o, CallArgs& a) { o.ScriviTrace(a[0], a[1].asString(), vb::CStr(a[2])); return Variant(); })
            .method("ClonaTransazione", {trans(), optByRefParam("a_objNuovaTransazione")}, VarType::Object, clone)
            .method("TransazioneDaToken", {trans(), param("a_strToken", VarType::String)}, VarType::Empty,
                    [](T& o, CallArgs& a) { o.TransazioneDaToken(a[0], a[1].asString()); return Variant(); })
            .method("Savepoint", {trans(), param("a_strNome", VarType::String)}, VarType::Boolean,
                    [](T& o, CallArgs& a) { return Variant(o.Savepoint(a[0], a[1].asString())); })
            .method("EndSavepoint",
                    {trans(), param("a_strNome", VarType::String), param("a_blnMantieni", VarType::Boolean)},
                    VarType::Empty,
                    [](T& o, CallArgs& a) { o.EndSavepoint(a[0], a[1].asString(), a[2].asBool()); return Variant(); })
            .method("CheckReferences", {trans()}, VarType::Empty,
                    [](T& o, CallArgs& a) { o.CheckReferences(a[0]); return Variant(); })
            .build();
    return info;
}

}  // namespace orv::db
