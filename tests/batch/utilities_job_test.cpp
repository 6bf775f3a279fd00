// The company-utilities job on both engines: its controls and parameters,
// the validation of a controls bag, the procedures its flags run with their
// exact arguments, a failing procedure, the job-order balance check.
#include <gmock/gmock.h>

#include "tests/batch/job_fixture.h"

namespace orv::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class UtilitiesJob : public JobTest {
protected:
    // Elabora of the job with these flags; the procedure lines it traced, in order.
    std::vector<std::string> runFlags(std::initializer_list<const char*> on, JobCall* out = nullptr) {
        raw().execute("DELETE FROM SY_TRACE", {});
        JobCall c = newCall(0, controls(on));
        Variant job = create(kUtilitaJob);
        auto args = c.jobArgs();
        EXPECT_FALSE(vb::CBool(call(job, "Elabora", args)));  // False in every case
        if (out) *out = c;
        else EXPECT_THAT(entries(c.errori), IsEmpty());
        std::vector<std::string> procs;
        for (const std::string& t : traces())
            if (!t.starts_with("FWK_STAMPE")) procs.push_back(t);
        return procs;
    }
};

TEST_P(UtilitiesJob, ControlsAndParametersBags) {
    Variant job = create(kUtilitaJob);
    Variant tr = newTransaction();
    std::array<Variant, 2> a{Variant::byRef(tr), Variant::nothing()};
    Variant bag = call(job, "TornaControlli", a);
    Variant again = call(job, "TornaControlli", a);
    EXPECT_FALSE(bag.identical(again));
    const SafeArray keys = getProperty(bag, "ElencoObbligatori").asArray();
    ASSERT_EQ(keys.size(), 28u);
    EXPECT_EQ(vb::CStr(keys.data().front()), "flg_utilita_cont");
    EXPECT_EQ(vb::CStr(keys.data().back()), "flg_dich_int");
    for (const Variant& k : keys.data()) {
        std::array<Variant, 1> key{k};
        EXPECT_EQ(vb::CStr(call(bag, "Valore", key)), "0") << vb::CStr(k);
    }
    const double before = vb::Now().serial;
    Variant params = call(job, "TornaParametri", a);
    EXPECT_EQ(vb::CLng(getProperty(params, "Conta")), 3);
    EXPECT_EQ(getProperty(params, "ElencoObbligatori").asArray().size(), 0u);
    std::array<Variant, 1> when{Variant("Par_DataSistemaStampa")};
    // The print's system date is the clock's when the parameters were made, to the second.
    const double printed = vb::CDbl(call(params, "Valore", when));
    const double after = vb::Now().serial;
    EXPECT_GE(printed, before - 1.0 / 86400.0);
    EXPECT_LE(printed, after + 1.0 / 86400.0);
}

TEST_P(UtilitiesJob, ValidationReportsEachMissingControlByLabel) {
    Variant bag = controls();
    for (const char* key : {"flg_FIFO", "flg_dich_int"}) {
        std::array<Variant, 1> k{Variant(key)};
        call(bag, "Rimuovi", k);
    }
    JobCall c = newCall(0, bag);
    Variant job = create(kUtilitaJob);
    auto args = c.jobArgs();
    EXPECT_TRUE(vb::CBool(call(job, "ValidaElaborazione", args)));  // True also with entries
    const int32_t missing = static_cast<int32_t>(0x8004139C);
    EXPECT_THAT(entries(c.errori),
                ElementsAre(Entry{std::to_string(missing), "Ricos. carichi FIFO continuo esercizi chiusi",
                                  "Ricos. carichi FIFO continuo esercizi chiusi", "flg_FIFO"},
                            Entry{std::to_string(missing), "Plafond dich. intento", "Plafond dich. intento",
                                  "flg_dich_int"}));
    // No bag at all: one entry per control, in the table's order.
    JobCall none = newCall(0);
    auto noneArgs = none.jobArgs();
    call(job, "ValidaElaborazione", noneArgs);
    const auto e = entries(none.errori);
    ASSERT_EQ(e.size(), 28u);
    EXPECT_EQ(e.front().field, "flg_utilita_cont");
    EXPECT_EQ(e.back().field, "flg_dich_int");
    // A complete bag adds nothing.
    JobCall full = newCall(0, controls());
    auto fullArgs = full.jobArgs();
    call(job, "ValidaElaborazione", fullArgs);
    EXPECT_THAT(entries(full.errori), IsEmpty());
}

TEST_P(UtilitiesJob, RitornaInterfacciaAnswersOnlyTheExactName) {
    Variant job = create(kUtilitaJob);
    for (auto [name, found] : {std::pair{"ICorrelationElabBaseBKG", true}, std::pair{"icorrelationelabbasebkg", false},
                               std::pair{"IBusinessObject", false}}) {
        std::array<Variant, 5> a{Variant(name), Variant::nothing(), Variant::nothing(), Variant::missing(),
                                 Variant::missing()};
        Variant r = call(job, "RitornaInterfaccia", a);
        EXPECT_EQ(!r.isNothing(), found) << name;
    }
}

struct FlagCase {
    const char* name;
    std::vector<const char*> on;
    bool partite;
    std::vector<std::string> calls;
};

const FlagCase kFlags[] = {
    {"Nothing", {}, false, {}},
    {"ClosedYearsAloneRunsNothing", {"flg_utilita_cont_chiusi"}, false, {}},
    {"BalancesWithClosedYears", {"flg_utilita_cont", "flg_utilita_cont_chiusi"}, false,
     {"P_CG_RICOSTRUISCI(\"1\", Null, Null, Null)"}},
    {"Balances", {"flg_utilita_cont"}, false, {"P_CG_RICOSTRUISCI(\"0\", Null, Null, Null)"}},
    {"VatBalancesTakeTheHistoryFlag", {"flg_utilita_saldiIVA", "flg_utilita_saldiIVA_sto"}, false,
     {"P_CG_RICOSTRUISCI_IVA(\"1\")"}},
    {"OpenItemsWithoutPartite", {"flg_utilita_part"}, false, {"P_RICOS_PARTITE(\"N\")", "P_GEN_CANC_ANAG_PART()"}},
    {"OpenItemsWithPartite", {"flg_utilita_part"}, true, {"P_RICOS_PARTITE(\"N\")"}},
    {"OpenItemsAndTheirDeletion", {"flg_utilita_part", "flg_utilita_canc_partite"}, false,
     {"P_RICOS_PARTITE(\"N\")", "P_GEN_CANC_ANAG_PART()", "P_GEN_CANC_ANAG_PART()"}},
    {"InTheRunsOrder",
     {"flg_dich_int", "flg_controp_param", "flg_sincro_srv_std", "flg_saldi_fidelity", "flg_prezzo_acq",
      "flg_utilita_volume", "flg_utilita_fatt", "flg_utilita_mag", "flg_FIFO", "flg_CONTRIB"},
     false,
     {"P_RICOSTRUISCI()", "P_CG_RICOS_FATTURATO(\"S\")", "P_CG_RICOS_VOLUME_AFF(\"S\")",
      "P_RICOSTRUISCI_PRZ_ACQ(\"1\")", "P_AGG_SOGG_SERV_STD()", "P_CREA_SOGG_SERV_STD()",
      "P_RICOSTRUISCI_FIDELITY(\"0\")", "P_MG_FIFO_CONTINUO()", "P_CO_RICOS_PLAFOND()", "P_RICOSTRUISCI_CONTRIB()",
      "P_GEN_CAMPI_LIBERI_CO_CONTROP_PAR()"}},
};

TEST_P(UtilitiesJob, FlagsRunTheirProceduresWithTheirArguments) {
    for (const FlagCase& f : kFlags) {
        SCOPED_TRACE(f.name);
        JobCall c = newCall(0, controls());
        letProperty(c.info, "ModuliAttivi", Variant(f.partite ? "MAGAZZINO|PARTITE" : "MAGAZZINO"));
        for (const char* key : f.on) {
            std::array<Variant, 2> set{Variant(key), Variant("1")};
            call(c.controlli, "ImpostaValore", set);
        }
        raw().execute("DELETE FROM SY_TRACE", {});
        Variant job = create(kUtilitaJob);
        auto args = c.jobArgs();
        call(job, "Elabora", args);
        EXPECT_THAT(entries(c.errori), IsEmpty());
        std::vector<std::string> procs;
        for (const std::string& t : traces())
            if (!t.starts_with("FWK_STAMPE")) procs.push_back(t);
        EXPECT_THAT(procs, ElementsAreArray(f.calls));
        EXPECT_THAT(traces("FWK_STAMPE%"), ElementsAre("FWK_STAMPE | BEGIN | ICorrelationElabBaseBKG_Elabora",
                                                       "FWK_STAMPE | END | ICorrelationElabBaseBKG_Elabora"));
    }
}

// A failing procedure stops the run: one entry, the own transaction rolled back.
TEST_P(UtilitiesJob, AFailingProcedureStopsTheRunAndRollsItsTransactionBack) {
    JobCall c = newCall(0, controls({"flg_utilita_mag", "flg_utilita_ord", "flg_utilita_provvi"}));
    Variant db = create("ORVDB.clsDB");
    std::array<Variant, 2> open{Variant::byRef(c.transazione), Variant("")};
    Variant modo = call(db, "ApriCn", open);
    // The statements on the run's connection: BEGIN line, P_RICOSTRUISCI, OR_RICOSTRUISCI (fails).
    std::array<Variant, 1> k{Variant(int32_t{3})};
    call(c.transazione, "FailStatement", k);
    Variant job = create(kUtilitaJob);
    auto args = c.jobArgs();
    call(job, "Elabora", args);
    EXPECT_FALSE(vb::CBool(getProperty(c.transazione, "TransazioneAperta")));
    std::array<Variant, 2> close{Variant::byRef(c.transazione), modo};
    call(db, "ChiudiCn", close);
    EXPECT_EQ(entries(c.errori).size(), 1u) << ::testing::PrintToString(entries(c.errori));
    std::vector<std::string> left;
    for (const std::string& t : traces()) left.push_back(t);
    // What the run wrote inside its transaction is gone; the lines outside it stay, the
    // refusal's whole text among them, with the statement the engine refused.
    EXPECT_THAT(left, ElementsAre("FWK_STAMPE | BEGIN | ICorrelationElabBaseBKG_Elabora",
                                  AllOf(HasSubstr("injected statement failure"), HasSubstr("[SQL: ")),
                                  "FWK_STAMPE | END | ICorrelationElabBaseBKG_Elabora"));
}

// The job-order balance check. The procedure's body lies outside this system:
// here a trigger on its trace line stands in for it, marking two rows with the
// run key it was given, as the procedure marks the adjustments it writes.
TEST_P(UtilitiesJob, BalanceCheckReportsTheRowsMarkedWithItsRunKeyAndClearsTheMark) {
    // After its findings, the run says what ran.
    const Entry kRanBalanceCheck{"0", "Utilita' eseguite: Quadratura saldi commesse", "", ""};
    JobCall none;
    EXPECT_THAT(runFlags({"flg_saldi_comm"}, &none), ElementsAre(::testing::StartsWith("P_COMMESSE_CREA_MOV_RETTIFICHE(Null, Null, Null, \"{")));
    EXPECT_THAT(entries(none.warning),
                ElementsAre(Entry{"0", "Situazione commesse coerente: nessun movimento generato. ", "", ""}, kRanBalanceCheck));

    raw().execute("INSERT INTO MG_ARTICOLI (cod_art, prg_art, des_articolo_var) VALUES ('A1', 1, 'Vite M6')", {});
    raw().execute("INSERT INTO MG_COMMESSE_RIG (prg_riga, cod_comm, cod_caumag, cod_art, prg_art, qta_merce) "
                  "VALUES (1, 'K1', 'RET', 'A1', 1, 2.5)", {});
    raw().execute("INSERT INTO MG_COMMESSE_RIG (prg_riga, cod_comm, cod_caumag, cod_art, prg_art, qta_merce) "
                  "VALUES (2, 'K2', 'RET', 'A1', 1, 4)", {});
    raw().execute("INSERT INTO MG_COMMESSE_RIG (prg_riga, cod_comm, cod_caumag, cod_art, prg_art, qta_merce, "
                  "des_campo_libero1) VALUES (3, 'K3', 'RET', 'A1', 1, 1, 'other')", {});
    if (engine() == Engine::SQLite) {
        raw().execute("CREATE TRIGGER mark AFTER INSERT ON SY_TRACE WHEN NEW.des_trace LIKE "
                      "'P_COMMESSE_CREA_MOV_RETTIFICHE%' BEGIN UPDATE MG_COMMESSE_RIG SET des_campo_libero1 = "
                      "substr(NEW.des_trace, instr(NEW.des_trace, '{'), 38) WHERE prg_riga IN (1, 2); END",
                      {});
    } else {
        raw().execute("CREATE FUNCTION mark() RETURNS trigger AS $$ BEGIN IF NEW.des_trace LIKE "
                      "'P_COMMESSE_CREA_MOV_RETTIFICHE%' THEN UPDATE MG_COMMESSE_RIG SET des_campo_libero1 = "
                      "substr(NEW.des_trace, strpos(NEW.des_trace, '{'), 38) WHERE prg_riga IN (1, 2); END IF; "
                      "RETURN NEW; END $$ LANGUAGE plpgsql",
                      {});
        raw().execute("CREATE TRIGGER mark AFTER INSERT ON SY_TRACE FOR EACH ROW EXECUTE FUNCTION mark()", {});
    }
    JobCall c;
    runFlags({"flg_saldi_comm"}, &c);
    EXPECT_THAT(entries(c.errori), IsEmpty());
    const std::string q1 = vb::CStr(Variant(2.5)), q2 = vb::CStr(Variant(4.0));
    EXPECT_THAT(entries(c.warning),
                ElementsAre(Entry{"0", "ATTENZIONE: Sono stati generati 2 movimenti di rettifica. ", "", ""},
                            Entry{"0", "Causale: RET Quantità: " + q1 + " Articolo: A1 Vite M6 Commessa: K1", "", ""},
                            Entry{"0", "Causale: RET Quantità: " + q2 + " Articolo: A1 Vite M6 Commessa: K2", "", ""},
                            kRanBalanceCheck));
    // The run's mark is cleared; another run's mark stays.
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM MG_COMMESSE_RIG WHERE des_campo_libero1 IS NULL")), 2);
    EXPECT_EQ(vb::CStr(scalar("SELECT des_campo_libero1 FROM MG_COMMESSE_RIG WHERE prg_riga = 3")), "other");
}

INSTANTIATE_TEST_SUITE_P(Engines, UtilitiesJob, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
