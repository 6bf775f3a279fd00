// The report-launch job: for each report code the where clause it leaves,
// exactly, from the formulas of the report and the MAGDEP module; the title
// formula of the advances reports; an unknown code changes nothing. Its run
// writes nothing, so one engine shows it.
#include <gmock/gmock.h>

#include "tests/batch/job_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One run of the job: `formule` holds name and value pairs in list order, and a name may occur
// twice. `before` is the clause the caller passes in, `after` the whole clause expected back.
struct WhereCase {
    const char* name;
    const char* subvoce;
    std::vector<std::pair<const char*, const char*>> formule;
    // Puts MAGDEP among the active modules. The minimum is then read from MG_ARTDEP first, with
    // MG_ARTICOLI as fallback; without it only MG_ARTICOLI is used.
    bool magdep;
    const char* before;
    const char* after;
};

const std::string kMinDep = "ISNULL(ISNULL(MG_ARTDEP.qta_scorta_min, MG_ARTICOLI.qta_scorta_min), 0)";
const std::string kMaxArt = "ISNULL(MG_ARTICOLI.qta_scorta_max, 0)";

// An empty clause is seeded with " WHERE 1 = 1 " (the COSTDICHINT_PLAF rows get " 1 = 1 " without
// the keyword), while a given one is kept and extended. For MGSTDISP each known letter of
// e_2_tipo_controllo adds one comparison: "ed" gives qta_esistenza and qta_disponib, "x" gives
// none. Names and codes are case-sensitive: "E_1_sotto/sopra_scorta" is not found, so its "min" is
// ignored and the maximum is compared, and "mgstdisp" matches no report. Rows are also picked by
// index below, so add new ones at the end.
const WhereCase kCases[] = {
    {"StockBelowMinimumWithDepots", "MGSTDISP",
     {{"e_1_sotto/sopra_scorta", "min"}, {"e_2_tipo_controllo", "e"}, {"e_3_min_zero", "n"}}, true, "",
     " WHERE 1 = 1  AND ISNULL(VW_CONART.qta_esistenza,0) < "
     "ISNULL(ISNULL(MG_ARTDEP.qta_scorta_min, MG_ARTICOLI.qta_scorta_min), 0) AND "
     "ISNULL(ISNULL(MG_ARTDEP.qta_scorta_min, MG_ARTICOLI.qta_scorta_min), 0) <> 0 "},
    {"StockAboveMaximumTwoQuantities", "MGSTDISP", {{"e_1_sotto/sopra_scorta", "max"}, {"e_2_tipo_controllo", "ed"}},
     false, "",
     " WHERE 1 = 1  AND ISNULL(VW_CONART.qta_esistenza,0) > ISNULL(MG_ARTICOLI.qta_scorta_max, 0) AND "
     "ISNULL(VW_CONART.qta_disponib,0) > ISNULL(MG_ARTICOLI.qta_scorta_max, 0)"},
    {"UnknownQuantityKeepsOnlyTheNonZeroLimit", "MGSTDISP",
     {{"e_1_sotto/sopra_scorta", "min"}, {"e_2_tipo_controllo", "x"}, {"e_3_min_zero", "n"}}, false, "",
     " WHERE 1 = 1  AND ISNULL(MG_ARTICOLI.qta_scorta_min, 0) <> 0 "},
    {"LastFormulaOfANameCounts", "MGSTDISP",
     {{"e_2_tipo_controllo", "e"}, {"e_2_tipo_controllo", "i"}, {"E_1_sotto/sopra_scorta", "min"}}, false, "",
     " WHERE 1 = 1  AND ISNULL(VW_CONART.qta_disponib_imm,0) > ISNULL(MG_ARTICOLI.qta_scorta_max, 0)"},
    {"SituationAppendsToAGivenClause", "MGSTSITU",
     {{"e_st_artmov", "s"}, {"e_st_righe_zero", "n"}, {"e_stampa_anche_varianti", "n"}}, false, "WHERE a = 1",
     "WHERE a = 1 AND VW_CONART.cod_dep IS NOT NULL   AND (ISNULL(VW_CONART.qta_esistenza, 0) <> 0 OR  "
     "ISNULL(VW_CONART.qta_disponib, 0) <> 0)  AND MG_ARTBASE.flg_conf_articolo <> '1' "},
    {"AdvancesNotInvoiced", "VNSTANTICIPI", {{"e_stato_fatt", "d"}}, false, "",
     " WHERE 1 = 1  AND VN_ANTICIPI.prg_movimento_fatt IS NULL "},
    {"AdvancesInvoiced", "AQSTANTICIPI", {{"e_stato_fatt", "f"}}, false, "",
     " WHERE 1 = 1  AND VN_ANTICIPI.prg_movimento_fatt IS NOT NULL "},
    {"PlafondUsedUpWithoutTheKeyword", "COSTDICHINT_PLAF", {{"e_2_plafond_sup", "s"}}, false, "",
     " 1 = 1  AND (CO_DICH_INT.val_lim_oper - CO_DICH_INT.val_plafond_inizio - "
     "isnull(CO_DICH_INT_PROG.val_plafond_utiliz, 0)) <= 0 "},
    {"PlafondAlone", "COSTDICHINT_PLAF", {{"e_2_plafond_sup", "n"}}, false, "", " 1 = 1 "},
    {"UnknownCodeChangesNothing", "mgstdisp", {{"e_2_tipo_controllo", "e"}}, false, "", ""},
};

class ReportLaunch : public JobTest {
protected:
    // Calls the job directly, without the frame, and returns the call so that a test can read the
    // clause and formulas left in it or run it again.
    JobCall runReport(const WhereCase& w) {
        JobCall c = newCall(0);
        letProperty(c.opzioni, "CodiceSubvoce", Variant(w.subvoce));
        letProperty(c.info, "ModuliAttivi", Variant(w.magdep ? "MAGDEP" : ""));
        c.where = Variant(w.before);
        std::vector<Variant> items;
        // List order is kept because the job lets the last formula of a name win.
        for (auto [name, value] : w.formule) {
            Variant f = create("ORVStampeWeb.clsFormula");
            letProperty(f, "Name", Variant(name));
            letProperty(f, "Value", Variant(value));
            items.push_back(f);
        }
        if (!items.empty()) {
            // Both bounds are inclusive: two formulas give 0 to 1. An empty list would give 0 to
            // -1, so `formule` is then left unset.
            SafeArray a(0, static_cast<int32_t>(items.size()) - 1);
            for (size_t i = 0; i < items.size(); ++i) a.set(static_cast<int32_t>(i), items[i]);
            c.formule = Variant(std::move(a));
        }
        Variant job = create(kStampeJob);
        auto args = c.jobArgs();
        // Elabora returns False even when it succeeds, so tests judge a run by its error list and
        // not by this result.
        EXPECT_FALSE(vb::CBool(call(job, "Elabora", args)));
        return c;
    }
    // Gives each formula as "name=value" in list order, or nothing when the variable holds no
    // array.
    static std::vector<std::string> formulas(const Variant& list) {
        std::vector<std::string> out;
        if (!list.isArray()) return out;
        for (const Variant& f : list.asArray().data())
            out.push_back(vb::CStr(getProperty(f, "Name")) + "=" + vb::CStr(getProperty(f, "Value")));
        return out;
    }
};

TEST_P(ReportLaunch, EachReportCodeLeavesItsExactWhereClause) {
    for (const WhereCase& w : kCases) {
        SCOPED_TRACE(w.name);
        JobCall c = runReport(w);
        EXPECT_THAT(entries(c.errori), IsEmpty());
        // Compared character for character, so doubled and trailing spaces in the clause count
        // too.
        EXPECT_EQ(vb::CStr(c.where), w.after);
    }
}

TEST_P(ReportLaunch, AdvancesAppendOneTitleFormulaPerRun) {
    // Index 5 is AdvancesNotInvoiced, a VNSTANTICIPI run with the single formula e_stato_fatt=d.
    JobCall c = runReport(kCases[5]);
    EXPECT_THAT(formulas(c.formule), ElementsAre("e_stato_fatt=d", "e_titolo=STAMPA ANTICIPI RICEVUTI"));
    // The second run reuses the same call, so its title lands behind the first one instead of
    // replacing it: the list grows from two formulas to three.
    Variant job = create(kStampeJob);
    letProperty(c.opzioni, "CodiceSubvoce", Variant("AQSTANTICIPI"));
    auto args = c.jobArgs();
    call(job, "Elabora", args);
    EXPECT_THAT(formulas(c.formule), ElementsAre("e_stato_fatt=d", "e_titolo=STAMPA ANTICIPI RICEVUTI",
                                                 "e_titolo=STAMPA ANTICIPI EMESSI"));
    // The job has no controls: any bag validates.
    Variant tr = newTransaction();
    std::array<Variant, 2> a{Variant::byRef(tr), Variant::nothing()};
    EXPECT_EQ(vb::CLng(getProperty(call(job, "TornaControlli", a), "Conta")), 0);
}

// Through the report-launch frame: the where phase and the run both leave the clause for the print.
TEST_P(ReportLaunch, TheFrameHandsTheAdjustedClauseToThePrint) {
    // The word is 0x74. It lacks the validate bit 0x2, and the call carries no controls bag.
    JobCall c = newCall(0x4 | 0x10 | 0x20 | 0x40);
    letProperty(c.opzioni, "CodiceSubvoce", Variant("COSTDICHINT_PLAF"));
    letProperty(c.opzioni, "NomeReport", Variant("plafond.rpt"));
    EXPECT_TRUE(run(kStampeFrame, c)) << ::testing::PrintToString(entries(c.errori));
    // No formula is given, so nothing follows the seed, and it stands there once although two
    // phases handle the clause.
    EXPECT_EQ(vb::CStr(c.where), " 1 = 1 ");
    // The two spaces after the last bar are the separator's own and the clause's leading one.
    EXPECT_THAT(traces("StampaEsporta%"), ElementsAre("StampaEsporta | plafond.rpt |  1 = 1 "));
}

// Both engines must give the same clause text.
INSTANTIATE_TEST_SUITE_P(Engines, ReportLaunch, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
