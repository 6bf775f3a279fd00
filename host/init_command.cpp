// orvhost init: creates the company database, or brings it up to the
// catalogue (missing tables, views and columns; seed rows that are absent),
// on the database that ORV_DATABASE (or --database) names; an empty text that
// an earlier version kept in a column of a reference becomes Null, as it is
// written now. All of it runs in one transaction; a second run finds nothing
// to do and changes nothing.
// The user that orvhost runs as (ORV_UTENTE, else USER) gets every right on
// the function codes of the XML import and of the menu's forms, unless a row
// for that user and code already says otherwise. A database without any
// company gets the sample company, with the general ledger, and the host
// user may work on it.
#include <cstdlib>
#include <iostream>
#include <vector>

#include "host/command.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/schema/ddl.h"

namespace orv::host {
namespace {

// The function codes whose rights the host user needs: the imports of subjects, sites, customers and
// carriers, the VAT-code maintenance, the company utilities, the income-data transfer and the VAT
// giro posting.
constexpr const char* kImportFunctions[] = {"CAGSANAG", "CAGSSEDIM", "COGSCLIE", "COGSVETT",    "CAGSIVA",
                                            "UTILAZI",  "TFREDDITI", "CGGENGIROIVA"};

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
    for (const char* code : kImportFunctions) {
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
    return ", " + std::to_string(n) + " empty reference" + (n == 1 ? "" : "s") + " made Null";
}

int runInit(std::span<const std::string> args) {
    if (args.size() > 1) return usageError(*findCommand("init"), "too many arguments");
    std::string setting = args.empty() ? db::databaseSetting() : args[0];
    auto conn = db::connect(setting);
    auto engine = conn->engine() == db::Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;

    schema::DbState now;
    auto rows = conn->query(schema::inspectionQuery(engine), {});
    while (rows->next()) {
        Variant table = rows->value(0), column = rows->value(1);
        now.add(table.isString() ? table.asString() : "", column.isString() ? column.asString() : "");
    }
    rows.reset();
    auto plan = schema::upgradePlan(now, engine);

    auto values = [](const schema::Statement& s) {
        std::vector<Variant> v;
        for (const auto& p : s.params) v.push_back(p ? Variant(*p) : Variant(Null{}));
        return v;
    };
    int64_t seeded = 0, mended = 0;
    conn->begin();
    try {
        for (const auto& s : plan.schema) conn->execute(s.sql, values(s));
        for (const auto& s : plan.mends) mended += conn->execute(s.sql, values(s));
        for (const auto& s : plan.seeds) seeded += conn->execute(s.sql, values(s));
        seeded += grantHostUser(*conn);
        seeded += sampleCompany(*conn);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
    if (plan.schema.empty() && seeded == 0 && mended == 0) std::cout << "init: " << setting << " is up to date\n";
    else
        std::cout << "init: " << setting << ": " << plan.schema.size() << " schema statement"
                  << (plan.schema.size() == 1 ? "" : "s") << ", " << seeded << " seed row" << (seeded == 1 ? "" : "s")
                  << " inserted" << emptyReferencesMade(mended) << "\n";
    return 0;
}

const bool added = addCommand({"init", "init [SETTING]",
                               "creates or upgrades the company database (ORV_DATABASE, default sqlite:./company.db)",
                               &runInit});

}  // namespace
}  // namespace orv::host
