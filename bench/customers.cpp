// The customer/supplier correlation against the engines' own C APIs, per
// engine, in one run: 200 new customers, each with its new subject and one row
// in every detail table, created through Nuovo and saved through Salva with
// the action 8175, inside one transaction of the caller's and each in a
// transaction of its own, against the same rows written with prepared INSERTs
// in one transaction and in a transaction per customer, their values converted
// before the clock starts. The last lines print the ratios against their
// targets (within 4x in the caller's transaction, 2x in their own).
// PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/correlation_saves.h"
#include "bench/smoke.h"

namespace {

using namespace orv;

const int kCustomers = bench::sized(200);
// Every table the save writes rows into, in write order.
const char* const kTables[] = {"CA_ANAGRAFICHE",   "CA_ANAGRAFICHE_STO", "CO_CLIFOR",      "CO_CLIFOR_PIACONT",
                               "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER",     "CO_CLIFOR_PROG", "CO_DICH_INT",
                               "CO_CLIFOR_BANCHE"};

Ref<ado::Recordset> at(const Variant& array, int32_t i) { return array.deref().asArray().at(i).asObject<ado::Recordset>(); }

void fill(const Ref<ado::Recordset>& rs, std::initializer_list<std::pair<const char*, Variant>> values, bool add) {
    if (add) rs->AddNew();
    for (const auto& [c, v] : values) rs->Fields(Variant(c)).setValue(v);
    if (add) rs->Update();
}

// A bag that has the save handle the subject too; the last one made is the current record's.
Variant& currentBag() {
    static Variant bag;
    return bag;
}
Variant subjectBag() {
    currentBag() = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    std::vector<Variant> manage{Variant("Par_GestisceAnagrafica"), Variant(true)};
    call(currentBag(), "ImpostaValore", manage);
    return currentBag();
}

// Customer n and its subject, with one row in every detail table.
void fillCustomer(const Variant& record, int n) {
    const std::string code = std::to_string(100000 + n);
    std::vector<Variant> key{Variant("Par_RS_CA_ANAGRAFICHE")};
    fill(call(currentBag(), "Valore", key).asObject<ado::Recordset>(),
         {{"cod_anagra", Variant(code)}, {"des_ragsoc", Variant("Cliente " + code)}, {"cod_naz", Variant("IT")},
          {"flg_pers_fis", Variant("0")}, {"ind_dom_diverso", Variant("1")}},
         false);
    fill(at(record, 0),
         {{"ind_clifor", Variant("C")}, {"cod_clifor", Variant(code)}, {"cod_banca1", Variant("03069")},
          {"cod_agenzia1", Variant("01")}, {"sig_ccbanc1", Variant("1000")}, {"flg_cc_estero", Variant("0")},
          {"flg_saldi_valuta", Variant("0")}},
         false);
    fill(at(record, 1), {{"cod_piacont", Variant("C01")}, {"flg_default", Variant("1")}}, true);
    fill(at(record, 2),
         {{"cod_piacont", Variant("C01")}, {"cod_attivita_cont", Variant("A1")}, {"num_esercizio", Variant(int32_t{2024})},
          {"cod_area", Variant("IT")}, {"cod_valuta", Variant("EUR")}},
         true);
    fill(at(record, 3),
         {{"cod_attivita_cont", Variant("A1")}, {"num_esercizio", Variant(int32_t{2024})},
          {"num_anno", Variant(int32_t{2024})}, {"num_mese", Variant(int32_t{1})}},
         true);
    fill(at(record, 5), {{"ind_periodo", Variant("A")}, {"num_anno", Variant(int32_t{2024})}, {"prg_riga", Variant(int32_t{0})}},
         true);
    fill(at(record, 6),
         {{"guid_banche", Variant("{00000000-0000-0000-0000-000000000000}")}, {"flg_banca_princ", Variant("0")},
          {"cod_banca", Variant("05034")}, {"cod_agenzia", Variant("02")}, {"sig_ccbanc", Variant("2000")}},
         true);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("customers", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    bench::CorrelationSaves saves{"ORVBGAnag.clsCrCliFor", kTables, kCustomers, 8175, fillCustomer};
    saves.newBag = subjectBag;
    saves.clearMore = [](db::Connection& c) {
        c.execute("DELETE FROM CO_PROGNUM", {});
        c.execute("DELETE FROM SY_TRACE", {});
    };
    for (const auto& t : env.targets) {
        auto c = db::connect(t.setting);
        bench::grantBench(*c, {"CAGSANAG", "COGSCLIE"});
        // The account and the year of activity that the reads' inner joins ask for.
        c->execute("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C01', 'Clienti')", {});
        c->execute("INSERT INTO CO_ATTIVITA (cod_attivita, des_attivita) VALUES ('A1', 'Commercio')", {});
        c->execute("INSERT INTO CO_ATTIVITA_CONT (cod_attivita_cont, num_esercizio) VALUES ('A1', 2024)", {});
        saves.registerRuns(t);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (correlation time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": " << kCustomers
                  << " customers with subject and a row in every detail, Nuovo and Salva (8175) in one caller's "
                     "transaction "
                  << bench::against(bench::ratio("save in one transaction " + t.name, "save raw " + t.name), 4)
                  << "; each in a transaction of its own "
                  << bench::against(bench::ratio("save " + t.name, "save raw per record " + t.name), 2) << "\n";
    return 0;
}
