// The job frame and its end step on both engines, over the company-utilities
// job with no utility ticked (a run that only opens, begins and commits):
// the phases an action word selects, with their status records, trace lines,
// final word and result; the events of a run; the closing steps on an early
// end and on a failure; the reload of a queued job.
#include <gmock/gmock.h>

#include "tests/batch/job_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class JobFrame : public JobTest {
protected:
    // The stored form of the job's arguments, as a caller that queues it prepares them.
    static void prepare(JobCall& q, int32_t stored) {
        letProperty(q.opzioni, "ClasseElabora", Variant(kUtilitaFrame));
        Variant bkg = create("ORVUtilitaBKG.clsUtilitaBKG");
        std::array<Variant, 10> prep{Variant(stored), Variant::byRef(q.controlli), Variant::byRef(q.formule),
                                     Variant::byRef(q.parametri), Variant(""), Variant(""), Variant(false),
                                     Variant(false), Variant::byRef(q.objectParam), Variant::byRef(q.opzioni)};
        call(bkg, "PreparaElaborazione", prep);
    }
    // Queues a job through the frame (validate and queue) whose stored word is `stored`.
    int32_t queue(int32_t stored) {
        JobCall q = newCall(0x3, controls());
        prepare(q, stored);
        EXPECT_TRUE(run(kUtilitaFrame, q)) << ::testing::PrintToString(entries(q.errori));
        raw().execute("DELETE FROM SY_STATO_ELAB", {});
        raw().execute("DELETE FROM SY_TRACE", {});
        return vb::CLng(getProperty(q.opzioni, "IdElaborazione"));
    }
};

struct WordCase {
    const char* name;
    int32_t word;
    bool omettiStampa;
    bool fromQueue;  // the background server runs a job queued with `word`
    std::vector<std::string> statuses;
    int32_t finalWord;
    bool result;
};

// Bits of the word are cleared, never subtracted: 0x17F comes back as 0x17E,
// and 0x50 without the print bit keeps its end step.
const WordCase kWords[] = {
    {"FormRun", 0x5E, false, false, {"0/2", "0/3", "0/4", "0/5", "0/7"}, 0x5E, true},
    {"RunWithoutEndStep", 0x12, false, false, {"0/2", "0/5"}, 0x12, true},
    {"PrintAfterRun", 0x70, false, false, {"0/5", "0/6", "0/7"}, 0x70, true},
    {"PrintOmitted", 0x7E, true, false, {"0/2", "0/3", "0/4", "0/5", "0/7"}, 0x5E, true},
    {"OmittedPrintWithoutPrintBit", 0x50, true, false, {"0/5", "0/7"}, 0x50, true},
    {"Queue", 0x03, false, false, {"0/2", "0/1"}, 0x03, true},
    {"FromServer", 0x7F, false, true, {"0/9", "0/2", "0/3", "0/4", "0/5", "0/6", "0/7"}, 0x17E, true},
    {"FromServerWithoutQueueBits", 0x52, false, true, {"0/9", "0/2", "0/5", "0/7"}, 0x152, true},
};

TEST_P(JobFrame, ActionWordsSelectThePhasesTheirRecordsAndTheFinalWord) {
    for (const WordCase& w : kWords) {
        SCOPED_TRACE(w.name);
        for (const char* t : {"SY_STATO_ELAB", "SY_TRACE", "SY_CODA_ELAB"}) raw().execute(std::string("DELETE FROM ") + t, {});
        JobCall c = newCall(w.word, controls());
        if (!w.fromQueue) prepare(c, w.word);
        if (w.fromQueue) {
            const int32_t id = queue(w.word);
            c = newCall(0x100);
            letProperty(c.opzioni, "IdElaborazione", Variant(id));
        }
        letProperty(c.opzioni, "OmettiStampa", Variant(w.omettiStampa));
        const bool result = run(kUtilitaFrame, c);
        EXPECT_EQ(result, w.result) << ::testing::PrintToString(entries(c.errori));
        EXPECT_THAT(statuses(), ElementsAreArray(w.statuses));
        EXPECT_EQ(c.word(), w.finalWord);
        EXPECT_THAT(traces("FWK_STAMPE | % | AvviaElabora%"),
                    ElementsAre("FWK_STAMPE | BEGIN | AvviaElabora", "FWK_STAMPE | BEGIN | AvviaElabora - PreElabora",
                                "FWK_STAMPE | END | AvviaElabora - PreElabora", "FWK_STAMPE | END | AvviaElabora"));
        EXPECT_EQ(traces("StampaEsporta%").size(), (w.finalWord & 0x20) ? 1u : 0u);
        EXPECT_EQ(traces("FWK_STAMPE | BEGIN | FineElabora").size(), (w.finalWord & 0x40) ? 1u : 0u);
        // Without a bag of its own the caller gets one with the job's default parameters.
        if (!w.fromQueue) {
            EXPECT_EQ(vb::CLng(getProperty(c.objectParam, "Conta")), 3);
        }
        // The connection the call opened on the caller's transaction object is closed again.
        EXPECT_EQ(vb::CLng(getProperty(c.transazione, "LivelloApertura")), 0);
        EXPECT_FALSE(vb::CBool(getProperty(c.transazione, "ConnessioneAperta")));
    }
}

// The caller's own transaction object is back in its variable, also after a
// mirror run that put a clone of it there for the call.
TEST_P(JobFrame, MultiCompanyRunWithoutItsClassEndsWithAnEntryNamingIt) {
    JobCall c = newCall(0x80 | 0x10 | 0x40, controls());
    letProperty(c.opzioni, "Esecuzione", Variant(int32_t{8}));
    Variant given = c.transazione;
    EXPECT_FALSE(run(kUtilitaFrame, c));
    EXPECT_TRUE(c.transazione.identical(given));
    EXPECT_THAT(statuses(), ElementsAre("6/8", "9/E"));
    const auto e = entries(c.errori);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_THAT(e[0].text, HasSubstr("ORVBGUtilitaAzi.clsMultiAzi, which is not registered"));
    EXPECT_EQ(vb::CStr(getProperty(c.opzioni, "ClasseElabora")), kUtilitaFrame);
    EXPECT_EQ(vb::CStr(getProperty(c.opzioni, "ClasseCorrelazione")), kUtilitaJob);
    // No run: neither the job's trace lines nor the end step; the PreElabora end line once, at the end.
    EXPECT_THAT(traces("FWK_STAMPE%"),
                ElementsAre("FWK_STAMPE | BEGIN | AvviaElabora", "FWK_STAMPE | BEGIN | AvviaElabora - PreElabora",
                            "FWK_STAMPE | END | AvviaElabora - PreElabora", "FWK_STAMPE | END | AvviaElabora"));
}

// Validation errors stop the job at its status record; a run that ends
// early or fails leaves the transaction's numeric setting as it found it.
TEST_P(JobFrame, EarlyEndsRestoreTheTransactionSettingAndRecordTheJob) {
    raw().execute("INSERT INTO SY_EVENTI (cod_evento, des_evento, cod_subvoce) VALUES ('E1', 'ElaborationStarted', 'UTI')", {});
    raw().execute("INSERT INTO SY_EVENTI (cod_evento, des_evento, cod_subvoce) VALUES ('E2', 'ElaborationCompleted', 'UTI')", {});
    Variant bag = create("ORVObjectParam.clsParametriManager");  // lacks every control
    JobCall c = newCall(0x52, bag);
    letProperty(c.opzioni, "CodiceSubvoce", Variant("UTI"));
    letProperty(c.transazione, "ParametroTransazione", Variant(int32_t{7}));
    EXPECT_FALSE(run(kUtilitaFrame, c));
    EXPECT_EQ(entries(c.errori).size(), 28u);
    EXPECT_THAT(statuses(), ElementsAre("0/2", "9/E"));
    EXPECT_EQ(vb::CLng(getProperty(c.transazione, "ParametroTransazione")), 7);
    EXPECT_EQ(traces("FWK_STAMPE | BEGIN | ICorrelationElabBaseBKG_Elabora").size(), 0u);
    // Only the completion is raised, saying the job had errors.
    auto rows = raw().query("SELECT des_evento, des_entita_info FROM SY_EVENTI_SOLLEVATI ORDER BY prg_evento", {});
    std::vector<std::string> raised;
    while (rows->next()) raised.push_back(vb::CStr(rows->value(0)) + "=" + vb::CStr(rows->value(1)));
    EXPECT_THAT(raised, ElementsAre("ElaborationCompleted=False"));

    // Errors already in the list when the run would begin (after the setting was changed).
    raw().execute("DELETE FROM SY_EVENTI_SOLLEVATI", {});
    JobCall r = newCall(0x10, controls());
    letProperty(r.opzioni, "CodiceSubvoce", Variant("UTI"));
    letProperty(r.transazione, "ParametroTransazione", Variant(int32_t{7}));
    Variant util = create("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    std::array<Variant, 7> add{Variant::byRef(r.errori), Variant(int32_t{5}), Variant("earlier"), Variant("caller"),
                               Variant(""), Variant(int32_t{-1}), Variant(int32_t{0})};
    call(util, "AggiungiErrore", add);
    EXPECT_FALSE(run(kUtilitaFrame, r));
    EXPECT_EQ(vb::CLng(getProperty(r.transazione, "ParametroTransazione")), 7);
    EXPECT_EQ(traces("FWK_STAMPE | BEGIN | ICorrelationElabBaseBKG_Elabora").size(), 0u);
    raised.clear();
    rows = raw().query("SELECT des_evento, des_entita_info FROM SY_EVENTI_SOLLEVATI ORDER BY prg_evento", {});
    while (rows->next()) raised.push_back(vb::CStr(rows->value(0)) + "=" + vb::CStr(rows->value(1)));
    EXPECT_THAT(raised, ElementsAre("ElaborationStarted=", "ElaborationCompleted=False"));
}

// A statement that fails in the middle: one entry, every closing step once.
TEST_P(JobFrame, AFailureRunsEachClosingStepOnce) {
    JobCall c = newCall(0x52, controls());
    Variant db = create("ORVDB.clsDB");
    std::array<Variant, 2> open{Variant::byRef(c.transazione), Variant("")};
    Variant modo = call(db, "ApriCn", open);
    std::array<Variant, 1> k{Variant(int32_t{2})};  // the second statement on the caller's connection
    call(c.transazione, "FailStatement", k);
    EXPECT_FALSE(run(kUtilitaFrame, c));
    EXPECT_EQ(entries(c.errori).size(), 1u) << ::testing::PrintToString(entries(c.errori));
    EXPECT_EQ(traces("FWK_STAMPE | BEGIN | AvviaElabora - PreElabora").size(), 0u);
    EXPECT_EQ(traces("FWK_STAMPE | END | AvviaElabora").size(), 1u);
    EXPECT_EQ(traces("FWK_STAMPE | END | AvviaElabora - PreElabora").size(), 1u);
    EXPECT_THAT(statuses(), ElementsAre("9/E"));
    // Only the caller's own open is left.
    EXPECT_EQ(vb::CLng(getProperty(c.transazione, "LivelloApertura")), 1);
    std::array<Variant, 2> close{Variant::byRef(c.transazione), modo};
    call(db, "ChiudiCn", close);
}

TEST_P(JobFrame, EndStepBeginsAndCommitsOnlyWithoutTheCallersTransaction) {
    for (bool attiva : {false, true}) {
        SCOPED_TRACE(attiva);
        raw().execute("DELETE FROM SY_TRACE", {});
        Variant step = create("ORVBGLanciaStampe.clsFineElabora");
        JobCall c = newCall(0);
        Variant tr = c.transazione;
        Variant db = create("ORVDB.clsDB");
        std::array<Variant, 2> open{Variant::byRef(tr), Variant("")};
        Variant modo = call(db, "ApriCn", open);
        if (attiva) {
            std::array<Variant, 1> t{Variant::byRef(tr)};
            call(db, "IniziaTransazione", t);
        }
        std::array<Variant, 14> args{Variant::byRef(c.controlli), Variant::byRef(c.formule), Variant::byRef(c.parametri),
                                     Variant::byRef(tr), Variant::byRef(c.errori), Variant::byRef(c.warning),
                                     c.gestVal, c.info, Variant::byRef(c.opzioni), Variant::byRef(c.elabSystem),
                                     Variant(attiva), Variant(false), Variant::byRef(c.objectParam),
                                     Variant::byRef(c.pianifica)};
        call(step, "FineElabora", args);
        EXPECT_TRUE(entries(c.errori).empty());
        EXPECT_EQ(vb::CBool(getProperty(tr, "TransazioneAperta")), attiva);
        if (attiva) {
            std::array<Variant, 2> end{Variant::byRef(tr), Variant(true)};
            call(db, "TerminaTransazione", end);
        }
        std::array<Variant, 2> close{Variant::byRef(tr), modo};
        call(db, "ChiudiCn", close);
        EXPECT_THAT(traces("%FineElabora"),
                    ElementsAre("FWK_STAMPE | BEGIN | FineElabora", "FWK_STAMPE | END | FineElabora"));
    }
}

TEST_P(JobFrame, EndStepFailureIsOneEntryAndTheEndLine) {
    Variant step = create("ORVBGUtilitaAzi.clsFineElabora");
    JobCall c = newCall(0);
    Variant db = create("ORVDB.clsDB");
    std::array<Variant, 2> open{Variant::byRef(c.transazione), Variant("")};
    Variant modo = call(db, "ApriCn", open);
    std::array<Variant, 1> k{Variant(int32_t{1})};  // the BEGIN line
    call(c.transazione, "FailStatement", k);
    std::array<Variant, 14> args{Variant::byRef(c.controlli), Variant::byRef(c.formule), Variant::byRef(c.parametri),
                                 Variant::byRef(c.transazione), Variant::byRef(c.errori), Variant::byRef(c.warning),
                                 c.gestVal, c.info, Variant::byRef(c.opzioni), Variant::byRef(c.elabSystem),
                                 Variant(false), Variant(false), Variant::byRef(c.objectParam),
                                 Variant::byRef(c.pianifica)};
    call(step, "FineElabora", args);
    EXPECT_EQ(entries(c.errori).size(), 1u);
    EXPECT_THAT(traces("%FineElabora"), ElementsAre("FWK_STAMPE | END | FineElabora"));
    EXPECT_EQ(vb::CLng(getProperty(c.transazione, "LivelloApertura")), 1);
    std::array<Variant, 2> close{Variant::byRef(c.transazione), modo};
    call(db, "ChiudiCn", close);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobFrame, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
