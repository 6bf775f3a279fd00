// orvhost init: creates the company database, or brings it up to the
// catalogue (missing tables, views and columns; seed rows that are absent),
// on the database that ORV_DATABASE (or --database) names. All of it runs in
// one transaction, planned after the write lock is taken: a second run, at
// once or later, finds nothing to do and changes nothing. A lock another
// connection holds is waited for ORV_BUSY_TIMEOUT_MS at most, and the refusal
// names the table (or the database) it was for. When references are added to
// tables that hold rows, the rows that refer to nothing are kept and counted,
// and an empty text that an earlier version kept in a column of a reference
// becomes Null, as it is written now.
// The user that orvhost runs as (ORV_UTENTE, else USER) gets every right on
// the function code of each record kind the registry lists (as its library
// registered it: run orvhost register first) and on those of the menu's
// forms, unless a row for that user and code already says otherwise. A database without any
// company gets the sample company, with the general ledger, and the host
// user may work on it.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <vector>

#include "framework/correlation/record_rights.h"
#include "host/command.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/db/setting.h"
#include "suite/db/work_unit.h"
#include "suite/schema/ddl.h"

namespace orv::host {
namespace {

// The function codes of the forms the host opens that are no record kind:
// the company utilities, the income-data transfer and the VAT giro posting.
// The record kinds' own codes come from their registration.
constexpr const char* kFormFunctions[] = {"UTILAZI", "TFREDDITI", "CGGENGIROIVA"};

// The function codes whose rights the host user needs: each registered record
// kind's own (the first of the codes its rights are merged over), then the forms'.
std::vector<std::string> hostFunctions() {
    std::vector<std::string> codes;
    auto add = [&](std::string code) {
        if (code.empty() || std::find(codes.begin(), codes.end(), code) != codes.end()) return;
        codes.push_back(std::move(code));
    };
    for (const CategoryMember& m : classesImplementing(framework::kRecordRightsCategory))
        add(framework::ownFunction(m.value));
    for (const char* code : kFormFunctions) add(code);
    return codes;
}

// The sample company of a new installation, which keeps the general ledger.
constexpr const char* kAziendaEsempio = "000001";
constexpr const char* kNomeAziendaEsempio = "Azienda di esempio";

std::string hostUser() {
    for (const char* name : {"ORV_UTENTE", "USER"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

// Whether the count that `sql` answers is above zero.
bool exists(db::Connection& conn, const char* sql, const std::vector<Variant>& values) {
    auto rows = conn.query(sql, values);
    return rows->next() && vb::CLng(rows->value(0)) > 0;
}

// The rights rows the host user lacks; the number inserted.
int64_t grantHostUser(db::Connection& conn) {
    const std::string user = hostUser();
    if (user.empty()) return 0;
    int64_t added = 0;
    for (const std::string& code : hostFunctions()) {
        const std::vector<Variant> key{Variant(user), Variant(code)};
        if (exists(conn, "SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = ? AND cod_funzione = ?", key)) continue;
        added += conn.execute(
            "INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, "
            "flg_cancellazione) VALUES (?, ?, '1', '1', '1', '1')",
            key);
    }
    return added;
}

// The sample company when the database has no company, then the host user's access to it; the rows inserted.
int64_t sampleCompany(db::Connection& conn) {
    int64_t added = 0;
    if (!exists(conn, "SELECT COUNT(*) FROM SY_AZIENDE", {})) {
        added += conn.execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)",
                              std::vector<Variant>{Variant(kAziendaEsempio), Variant(kNomeAziendaEsempio)});
        added += conn.execute("INSERT INTO SY_MODULAZI (cod_azienda, cod_modulo) VALUES (?, 'COGE')",
                              std::vector<Variant>{Variant(kAziendaEsempio)});
    }
    const std::string user = hostUser();
    const std::vector<Variant> key{Variant(user), Variant(kAziendaEsempio)};
    if (user.empty() || !exists(conn, "SELECT COUNT(*) FROM SY_AZIENDE WHERE cod_azienda = ?", {key[1]}) ||
        exists(conn, "SELECT COUNT(*) FROM SY_UTEAZI WHERE cod_utente = ? AND cod_azienda = ?", key))
        return added;
    return added + conn.execute("INSERT INTO SY_UTEAZI (cod_utente, cod_azienda) VALUES (?, ?)", key);
}

// The report of the empty references that became Null ("" when none).
std::string emptyReferencesMade(int64_t n) {
    if (n == 0) return {};
    return ", " + std::to_string(n) + (n == 1 ? " riferimento vuoto reso Null" : " riferimenti vuoti resi Null");
}

// The database as it is: its tables, views, columns, indexes and references.
schema::DbState inspect(db::Connection& conn, schema::Engine engine) {
    schema::DbState now;
    auto rows = conn.query(schema::inspectionQuery(engine), {});
    while (rows->next()) {
        Variant table = rows->value(0), column = rows->value(1);
        now.add(table.isString() ? table.asString() : "", column.isString() ? column.asString() : "");
    }
    return now;
}

// Holds the database's write lock for the upgrade's transaction, so that an
// init run meanwhile waits and then finds this one's result. SQLite's BEGIN
// IMMEDIATE took the lock; on PostgreSQL the inits of one schema take a lock
// of their own, and no wait for a lock lasts longer than SQLite's.
void lockForUpgrade(db::Connection& conn) {
    if (conn.engine() != db::Engine::PostgreSQL) return;
    conn.execute("SET LOCAL lock_timeout = " + std::to_string(db::busyTimeoutMs()), {});
    conn.query("SELECT pg_advisory_xact_lock(hashtext('orvhost init ' || COALESCE(current_schema(), '')))", {});
}

// The tables a statement of the upgrade works on, as it names them ("" for none).
std::string tablesOf(const std::string& sql) {
    static const std::regex head(R"(^(?:ALTER TABLE|INSERT INTO|UPDATE|DELETE FROM|CREATE TABLE IF NOT EXISTS|)"
                                 R"(CREATE VIEW(?: IF NOT EXISTS)?|DROP VIEW|CREATE INDEX IF NOT EXISTS \w+ ON) (\w+))");
    static const std::regex parent(R"( REFERENCES (\w+))");
    std::smatch m;
    if (!std::regex_search(sql, m, head)) return {};
    std::string names = "la tabella " + m[1].str();
    if (std::regex_search(sql, m, parent)) names += " o la tabella " + m[1].str();
    return names;
}

// The rows that existing tables keep against the references the upgrade
// added to them, one line per table that keeps any.
std::vector<std::string> keptRows(db::Connection& conn, const schema::UpgradePlan& plan) {
    std::map<std::string, std::string> byTable;  // table -> the count of each reference
    for (const schema::Reference* r : plan.kept) {
        auto rows = conn.query(schema::keptRowsQuery(*r), {});
        const int64_t n = rows->next() ? vb::CLng(rows->value(0)) : 0;
        if (n == 0) continue;
        std::string& counts = byTable[r->table];
        counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " verso " + r->parent + " (" + r->name + ")";
    }
    std::vector<std::string> lines;
    for (const auto& [t, counts] : byTable) lines.push_back(t + " conserva righe che non rimandano a nulla: " + counts);
    return lines;
}

int runInit(const Arguments& args) {
    const Command& self = *findCommand("init");
    if (args.size() > 1) return usageError(self, "al massimo un'impostazione del database");
    std::string setting = args.empty() ? db::databaseSetting() : args[0];
    if (const std::string problem = db::settingProblem(setting); !args.empty() && !problem.empty())
        return usageError(self, problem);
    auto conn = db::connect(setting, db::Open::Create);
    auto engine = conn->engine() == db::Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;

    auto values = [](const schema::Statement& s) {
        std::vector<Variant> v;
        for (const auto& p : s.params) v.push_back(p ? Variant(*p) : Variant(Null{}));
        return v;
    };
    std::string inHand;  // the statement running, to name what a lock wait was for
    conn->watchStatements([&](std::string_view sql) { inHand = sql; });
    schema::UpgradePlan plan;
    std::vector<std::string> kept;
    int64_t seeded = 0, mended = 0;
    try {
        db::WorkUnit unit(*conn, "orv_init");  // a connection of its own: the upgrade's transaction
        lockForUpgrade(*conn);
        plan = schema::upgradePlan(inspect(*conn, engine), engine);
        for (const auto& s : plan.schema) conn->execute(s.sql, values(s));
        for (const auto& s : plan.mends) mended += conn->execute(s.sql, values(s));
        for (const auto& s : plan.seeds) seeded += conn->execute(s.sql, values(s));
        seeded += grantHostUser(*conn);
        seeded += sampleCompany(*conn);
        kept = keptRows(*conn, plan);
        unit.keep();
    } catch (const ComError& e) {
        // The unit rolled back on the way here; a failing rollback left the first error standing.
        if (!conn->refusedBusy()) throw;
        const std::string tables = inHand.empty() ? std::string() : tablesOf(inHand);
        const std::string what = tables.empty() ? "il database è occupato: un'altra connessione lo ha tenuto bloccato"
                                                : tables + " è occupata: un'altra connessione l'ha tenuta bloccata";
        throw ComError(db::dberr::Connection,
                       "init: nulla è stato cambiato: " + what + " per " + std::to_string(db::busyTimeoutMs()) +
                           " ms (ORV_BUSY_TIMEOUT_MS)",
                       e.source());
    }
    if (plan.schema.empty() && seeded == 0 && mended == 0) std::cout << "init: " << setting << " è aggiornato\n";
    else
        std::cout << "init: " << setting << ": " << plan.schema.size()
                  << (plan.schema.size() == 1 ? " istruzione" : " istruzioni") << " di schema, " << seeded
                  << (seeded == 1 ? " riga iniziale inserita" : " righe iniziali inserite")
                  << emptyReferencesMade(mended) << "\n";
    // Rows written before the references were declared stay as they are, and
    // are checked only when they are written again.
    for (const std::string& line : kept) std::cout << "init: " << line << "\n";
    return 0;
}

std::string initDetails() {
    return detailLine("SETTING", "the database to create or upgrade: sqlite:PATH (the file is created) or a "
                                 "postgresql:// URI (the database must exist); without it the one --database or "
                                 "ORV_DATABASE names, else sqlite:./company.db");
}

const bool initAdded = addCommand({"init", "init [SETTING]",
                               "creates or upgrades the company database (ORV_DATABASE, default sqlite:./company.db)",
                               &runInit, &initDetails});

}  // namespace
}  // namespace orv::host
