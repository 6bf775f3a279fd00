// The site saves are all or nothing, both engines: a new site with its agent
// row through clsCrSedi, and a subject's changed, new and deleted sites
// through clsCrSediDiverse, each saved with the k-th statement failing for
// every k up to the statements the save runs. A run that reports a failure
// before the commit leaves both tables as they were and hands back the copies
// of what the caller passed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/masterdata/sites/site_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

class SiteFaults : public SiteTest {
protected:
    // The sites and agent rows as one text, to compare a run with the state before it.
    std::string snapshot() {
        std::string out;
        for (int32_t n = 1; n <= 9; ++n)
            out += vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", n)) + "|" +
                   vb::textOf(stored("CO_SEDI_AGE", "cod_zona", "000001", "D", n)) + ";";
        return out;
    }
    void reset() {
        for (const char* t : {"CA_SEDI", "CO_SEDI_AGE", "CO_PROGNUM", "DO_ELABORAZIONI"})
            raw().execute(std::string("DELETE FROM ") + t, {});
        addSite("000001", "D", 1, "Sede principale");
        addSite("000001", "D", 2, "Magazzino");
        addAgent("000001", "D", 1, "000001", "Z1");
    }
    // Runs `save` with every statement failing in turn; the outcomes are counted.
    void everyStatement(const std::function<Variant(Variant& corr, Variant& errori)>& make,
                        const std::function<Variant(Variant& corr, Variant& array, Variant& errori)>& save) {
        Variant corr, array, errori, result;
        // What a save without faults leaves.
        reset();
        array = make(corr, errori);
        save(corr, array, errori);
        ASSERT_EQ(entryCount(errori), 0) << entryText(errori, 0);
        const std::string saved = snapshot();
        reset();
        const std::string before = snapshot();
        ASSERT_NE(saved, before);
        int refused = 0;
        FaultedWrite w;
        w.prepare = [&] {
            reset();
            errori = Variant();
            array = make(corr, errori);
            ASSERT_EQ(entryCount(errori), 0);
        };
        w.write = [&] {
            errori = Variant();
            complus::ActivationScope scope(corr.asUnknown());
            scope.run([&] { result = save(corr, array, errori); });
            return entryCount(errori) > 0;
        };
        w.check = [&](bool failed) {
            const std::string now = snapshot();
            if (!failed) {
                EXPECT_EQ(now, saved);
                return;
            }
            if (now == before) {
                ++refused;
                // The caller holds its data again: the copies made before the save.
                const Variant& handed = result.deref();
                if (handed.isArray() && handed.asArray().allocated() && handed.asArray().size() > 0) {
                    EXPECT_TRUE(rs(result, 0));
                }
            } else {
                // A failure after the commit: the whole record is written.
                EXPECT_EQ(now, saved) << "a failed save left a partial write";
            }
        };
        failEachStatement(tx_, w);
        EXPECT_GT(refused, 5);
    }
};

TEST_P(SiteFaults, ANewSiteWithItsAgentRowIsWrittenWholeOrNotAtAll) {
    everyStatement(
        [&](Variant& corr, Variant& errori) {
            corr = Variant(CreateObject(kSite));
            Variant warning;
            Variant array = typed(corr)->Nuovo(tx_, info_, errori, warning, true, bag_, false);
            set(rs(array, 0), "cod_anagra_sede", Variant("000001"));
            set(rs(array, 0), "ind_sede", Variant("D"));
            set(rs(array, 0), "des_sede", Variant("Nuova"));
            set(rs(array, 1), "cod_zona", Variant("Z5"));
            return array;
        },
        [&](Variant& corr, Variant& array, Variant& errori) {
            Variant warning, gestVal = Variant::nothing();
            return typed(corr)->Salva(tx_, array, false, kFullSave, errori, warning, gestVal, info_, true, bag_);
        });
}

TEST_P(SiteFaults, ASubjectsSitesAreWrittenWholeOrNotAtAll) {
    everyStatement(
        [&](Variant& corr, Variant& errori) {
            corr = Variant(CreateObject(kSubjectSites));
            Variant warning;
            Variant array = typed(corr)->Leggi(tx_, keys("000001"), info_, errori, warning, true, bag_, false);
            auto sites = rs(array, 1);
            sites->setFilter(Variant("cdn_sede = 1"));
            set(sites, "cod_zona", Variant("Z8"));
            sites->setFilter(Variant("cdn_sede = 2"));
            sites->Delete();
            sites->setFilter(ado::adFilterNone);
            sites->AddNew();
            set(sites, "ind_sede", Variant("D"));
            set(sites, "des_sede", Variant("Nuova"));
            sites->Update();
            return array;
        },
        [&](Variant& corr, Variant& array, Variant& errori) {
            Variant warning, gestVal = Variant::nothing();
            return typed(corr)->Salva(tx_, array, false, kFullSave, errori, warning, gestVal, info_, true, bag_);
        });
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteFaults, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
