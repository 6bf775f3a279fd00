#include "host/job_queue.h"

#include <chrono>
#include <vector>

#include "platform/com/vb.h"

namespace orv::host {

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {
Variant seconds(int64_t s) { return Variant(static_cast<int32_t>(s)); }
}  // namespace

int64_t failExhausted(db::Connection& c, const QueueSettings& s) {
    const std::vector<Variant> p{Variant("the job's lease expired in each of its runs; it is not run again"),
                                 Variant(vb::Now()), seconds(nowSeconds()), Variant(s.maxRuns)};
    return c.execute(
        "UPDATE SY_CODA_ELAB SET ind_stato = 'F', des_esito = ?, dat_fine = ?, cod_worker = NULL "
        "WHERE ind_stato = 'R' AND num_scadenza < ? AND num_tentativi >= ?",
        p);
}

std::optional<ClaimedJob> claim(db::Connection& c, const QueueSettings& s) {
    const int64_t now = nowSeconds();
    const bool pg = c.engine() == db::Engine::PostgreSQL;
    const std::string pick = std::string(
                                 "SELECT prg_elab FROM SY_CODA_ELAB WHERE ind_stato = 'Q' OR (ind_stato = 'R' AND "
                                 "num_scadenza < ?) ORDER BY prg_elab LIMIT 1") +
                             (pg ? " FOR UPDATE SKIP LOCKED" : "");
    const std::vector<Variant> p{Variant(s.worker), seconds(now + s.leaseSeconds), seconds(now)};
    auto rows = c.query(
        "UPDATE SY_CODA_ELAB SET ind_stato = 'R', cod_worker = ?, num_scadenza = ?, "
        "num_tentativi = num_tentativi + 1 WHERE prg_elab = (" +
            pick + ") RETURNING prg_elab, cod_classe_elabora, num_tentativi",
        p);
    if (!rows->next()) return std::nullopt;
    ClaimedJob job{vb::CLng(rows->value(0)), vb::CStr(rows->value(1)), vb::CLng(rows->value(2))};
    while (rows->next()) {
    }
    return job;
}

bool renew(db::Connection& c, const QueueSettings& s, int32_t id) {
    const std::vector<Variant> p{seconds(nowSeconds() + s.leaseSeconds), Variant(id), Variant(s.worker)};
    return c.execute("UPDATE SY_CODA_ELAB SET num_scadenza = ? WHERE prg_elab = ? AND cod_worker = ? AND "
                     "ind_stato = 'R'",
                     p) == 1;
}

bool finish(db::Connection& c, const QueueSettings& s, int32_t id, bool done, const std::string& esito) {
    const std::vector<Variant> p{Variant(done ? "D" : "F"), Variant(esito), Variant(vb::Now()), Variant(id),
                                 Variant(s.worker)};
    return c.execute("UPDATE SY_CODA_ELAB SET ind_stato = ?, des_esito = ?, dat_fine = ? WHERE prg_elab = ? AND "
                     "cod_worker = ? AND ind_stato = 'R'",
                     p) == 1;
}

void recordFailure(db::Connection& c, int32_t id, const std::string& why) {
    const std::vector<Variant> p{Variant(id), Variant(vb::Now()), Variant("9"), Variant("E"), Variant(why)};
    c.execute("INSERT INTO SY_STATO_ELAB (prg_elab, dat_stato, cod_stato1, cod_stato2, des_stato) "
              "VALUES (?, ?, ?, ?, ?)",
              p);
}

}  // namespace orv::host
