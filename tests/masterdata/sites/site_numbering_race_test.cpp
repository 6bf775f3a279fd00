// Two processes adding sites to one subject at the same time, on both
// engines, each through its own correlation and transactions: through
// clsCrSedi (the site validator's number) and through clsCrSediDiverse (the
// whole-record check numbering the record's new sites). Every save succeeds
// and no two sites get the same number.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "suite/schema/ddl.h"
#include "tests/masterdata/sites/site_fixture.h"
#include "tests/support/race.h"

namespace orv::test {
namespace {

// The parent prepares one subject with site 1, then race() runs addSitesAndExit in two children
// that add sites to that subject at once. A child gets a go descriptor to wait on and an out
// descriptor for its one line of result, and its exit code says the same. The parent afterwards
// opens a new connection and compares the number of sites with the number of distinct cdn_sede
// values. On PostgreSQL the children work on the fixture's database, on SQLite on a file built
// here. The whole round is repeated for the two correlations.
constexpr int kSaves = 8;

// The child's whole life: wait for the start, add kSaves sites one save at a
// time, write "ok" or the first error, exit.
[[noreturn]] void addSitesAndExit(int go, int out, const std::string& setting, const char* progId) {
    std::string text = "ok";
    // 0 is success, 2 an error entry from a save, 3 an exception; a nonzero value also ends the
    // loop.
    int rc = 0;
    try {
        ::setenv("ORV_DATABASE", setting.c_str(), 1);
        char c;
        (void)!::read(go, &c, 1);
        // The transaction, the system info and the correlation are created only after the read
        // above returns, so their database work falls within the concurrent stretch.
        Variant tx(CreateObject("ORVTransazione.clsTransazione"));
        Variant info(CreateObject("ORVSystem.clsInfoSystem"));
        letProperty(info, "CodUtente", Variant(kUser));
        auto corr = CreateObjectAs<ICorrelation>(progId);
        const bool subjectSites = std::string(progId) == kSubjectSites;
        for (int i = 0; i < kSaves && rc == 0; ++i) {
            Variant errori, warning, bag = Variant::nothing(), gestVal = Variant::nothing();
            // The subject's correlation starts from the stored subject and its sites, the site's
            // from a blank record.
            Variant array = subjectSites
                                ? corr->Leggi(tx, Variant(SafeArray::of({Variant("000001")})), info, errori, warning,
                                              true, bag, false)
                                : corr->Nuovo(tx, info, errori, warning, true, bag, false);
            // The sites are recordset 1 of the subject's record but recordset 0 of the site's own.
            auto sites = array.deref().asArray().at(subjectSites ? 1 : 0).asObject<ado::Recordset>();
            // The blank record already has its site row, so only the subject's recordset needs a
            // new one. No cdn_sede is set on either road: the number has to come from the save.
            if (subjectSites) sites->AddNew();
            sites->Fields(Variant("cod_anagra_sede")).setValue(Variant("000001"));
            sites->Fields(Variant("ind_sede")).setValue(Variant("D"));
            sites->Fields(Variant("des_sede")).setValue(Variant("Concorrente"));
            if (subjectSites) sites->Update();
            corr->Salva(tx, array, false, kFullSave, errori, warning, gestVal, info, true, bag);
            if (entryCount(errori) > 0) {
                text = "error " + vb::CStr(entryValue(errori, 1, 0));
                rc = 2;
            }
        }
    } catch (const std::exception& e) {
        text = std::string("error ") + e.what();
        rc = 3;
    }
    (void)!::write(out, text.data(), text.size());
    ::_exit(rc);
}

class SiteNumbering : public SiteTest {};

TEST_P(SiteNumbering, TwoProcessesAddingSitesToOneSubjectNeverShareANumber) {
    for (const char* progId : {kSite, kSubjectSites}) {
        SCOPED_TRACE(progId);
        // Back to site 1 alone, since sites left by the first correlation would spoil the totals
        // of the second.
        raw().execute("DELETE FROM CA_SEDI WHERE cdn_sede <> 1", {});
        raw().execute("DELETE FROM CO_SEDI_AGE WHERE cdn_sede <> 1", {});
        std::string setting = this->setting();
        std::filesystem::path file;
        if (engine() == Engine::SQLite) {
            // The children use a file of their own: an SQLite connection is not carried across fork.
            file = std::filesystem::temp_directory_path() / ("orv-sites-" + std::to_string(::getpid()) + ".db");
            // A file left under the same process id would already hold tables and rows.
            std::filesystem::remove(file);
            setting = "sqlite:" + file.string();
            auto c = db::connect(setting, db::Open::Create);
            const schema::UpgradePlan plan = schema::upgradePlan(schema::DbState{}, schema::Engine::SQLite);
            // The schema statements run before the seeds, which need the tables.
            for (const auto* part : {&plan.schema, &plan.seeds})
                for (const auto& st : *part) {
                    std::vector<Variant> params;
                    for (const auto& p : st.params) params.push_back(p ? Variant(*p) : Variant(Null{}));
                    c->execute(st.sql, params);
                }
            // Site 1 is inserted without an agent row, which is why the agent count below starts
            // from 0 on SQLite.
            for (const char* sql :
                 {"INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES ('000001', 'Rossi', 1)",
                  "INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, des_sede, prg_net) VALUES "
                  "('000001', 'D', 1, 'Sede', 1)"})
                c->execute(sql, {});
            for (const char* code : {"CAGSSEDIM", "CAGSSEDI"})
                c->execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                           "flg_inserimento, flg_cancellazione) VALUES (?, ?, '1', '1', '1', '1')",
                           std::vector<Variant>{Variant(kUser), Variant(code)});
        }
        for (const RaceChild& child : race(2, [&](int go, int out) { addSitesAndExit(go, out, setting, progId); })) {
            EXPECT_EQ(child.output, "ok");
            EXPECT_TRUE(child.exitedOk());
        }
        {
            // The inner block closes this connection before the SQLite file is removed.
            auto c = db::connect(setting);
            auto total = c->query(
                "SELECT COUNT(*), COUNT(DISTINCT cdn_sede) FROM CA_SEDI WHERE cod_anagra_sede = '000001'", {});
            ASSERT_TRUE(total->next());
            // Site 1 plus two children with 8 saves gives 17 rows; 17 distinct numbers as well
            // means that none was shared.
            EXPECT_EQ(vb::CLng(total->value(0)), 1 + 2 * kSaves);
            EXPECT_EQ(vb::CLng(total->value(1)), 1 + 2 * kSaves);
            total.reset();
            auto agents = c->query("SELECT COUNT(*) FROM CO_SEDI_AGE WHERE cod_anagra_sede = '000001'", {});
            ASSERT_TRUE(agents->next());
            // 0 + 16 on SQLite, 1 + 16 on PostgreSQL, where the fixture's site 1 has its agent
            // row.
            EXPECT_EQ(vb::CLng(agents->value(0)), (engine() == Engine::SQLite ? 0 : 1) + 2 * kSaves);
        }
        if (!file.empty()) std::filesystem::remove(file);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteNumbering, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
