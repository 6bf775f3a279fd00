// DecodificaCliForAnagraficaSto on both engines over one company database with
// real look-up rows, as a table of calls: both forms and their column counts,
// the subject period valid at the date (whole days), the base customer's
// values with and without a base customer, accounts with the default first,
// the first-bank rule, the obsolete-code refusal on and after its day, the
// supplier's withholding columns, and the connection closed on every way out.
#include <gtest/gtest.h>

#include <map>

#include "tests/masterdata/tables/clifor_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

// Exercises the decoding call that joins a subject's period with its customer or supplier record,
// its accounts, banks and descriptions. One fixed set of rows is built at set-up, each subject
// standing for one situation, and a table of calls then compares row counts, column counts and
// chosen values. The calls run in order on the same database, so the ones that alter it stand at
// the end. Further tests cover the text of the refusal and a connection that the caller had
// already opened.
constexpr int32_t kObsolete = static_cast<int32_t>(0x80041391);

// The helpers insert rows that are valid and switched on by default, so a subject in fill names
// just the columns that make it special. The expected values in the tests depend on these rows, so
// a change in fill has to be traced through the table of calls.
class Decoding : public CliForTest {
protected:
    void SetUp() override {
        CliForTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_CLIFOR", "CA_ANAGRAFICHE_STO", "CO_CLIFOR_PIACONT", "CO_AZIENDA_PAR", "VW_AZIENDA_PAR",
                      "CO_PIACONT", "VW_PIACONT", "MG_TIPODOC", "CA_IVA", "CA_LINGUA", "CO_ZONE", "CO_SZONE",
                      "CA_BANCHE", "CA_AGENZIE", "CO_AGENZIA_AZI", "CA_NAZIONI", "RI_PERC", "CA_RI_CASPREV",
                      "CO_CLIFOR_TESTI", "CA_PORTO", "CA_ASPBENI", "CA_SEDI", "CO_CLIFOR_BANCHE", "SY_MESSAGGI"});
        // The rows need the tables created just above, and the object under test is created once
        // they are in place.
        fill();
        obj_ = Variant(CreateObject("ORVBGAnag.clsBtCO_CLIFOR"));
    }

    // Inserts one validity period of a subject. The extra values are merged over the defaults by
    // column name, so passing ind_stato_onoff "0" replaces the "1".
    void period(const std::string& code, Variant from, Variant to, const std::string& name, Values more = {}) {
        Values v{{"cod_anagra", Variant(code)},         {"dat_iniz_validita", std::move(from)},
                 {"dat_fine_validita", std::move(to)}, {"des_ragsoc", Variant(name)},
                 {"ind_stato_onoff", Variant("1")},    {"prg_net", Variant(int32_t{1})}};
        for (auto& m : more) {
            bool replaced = false;
            for (auto& e : v)
                if (e.first == m.first) e.second = m.second, replaced = true;
            // Only a column without a default is appended; appending all of them would name a
            // column twice in the INSERT.
            if (!replaced) v.push_back(m);
        }
        insert("CA_ANAGRAFICHE_STO", v);
    }
    // Same merging as for periods, here for the record. The indicator is part of the identity, so
    // one code can have both a customer and a supplier record, as S2 does.
    void clifor(const std::string& ind, const std::string& code, Values more) {
        Values v{{"ind_clifor", Variant(ind)}, {"cod_clifor", Variant(code)}, {"ind_stato_onoff", Variant("1")},
                 {"prg_net", Variant(int32_t{1})}};
        for (auto& m : more) {
            bool replaced = false;
            for (auto& e : v)
                if (e.first == m.first) e.second = m.second, replaced = true;
            if (!replaced) v.push_back(m);
        }
        insert("CO_CLIFOR", v);
    }
    // Adds a bank account of a customer; the indicator is fixed to "C". The bank code is a Variant
    // because some rows need it Null, and the payment type is Null unless given.
    void bank(const std::string& code, const Variant& banca, const char* agenzia, const char* cc, const char* flgDefault,
              const Variant& tipoPag = Variant(Null{})) {
        // Static, so the number goes on counting across tests of the same run and each row gets a
        // key text of its own, "{B1}", "{B2}" and so on.
        static int n = 0;
        insert("CO_CLIFOR_BANCHE",
               {{"guid_banche", Variant("{B" + std::to_string(++n) + "}")}, {"ind_clifor", Variant("C")},
                {"cod_clifor", Variant(code)}, {"cod_banca", banca}, {"cod_agenzia", Variant(agenzia)},
                {"sig_ccbanc", Variant(cc)}, {"flg_default", Variant(flgDefault)}, {"cod_tipo_pag", tipoPag},
                {"prg_net", Variant(int32_t{1})}});
    }

    void fill() {
        // A far end date stands for a period that is still running.
        const Variant null{Null{}}, open = dateOf(3000, 12, 31);
        // Names the customer whose values fill the gaps when a subject has no record. One call
        // later sets this code to Null.
        insert("CO_AZIENDA_PAR", {{"prg_param_azi", Variant(int32_t{1})}, {"cod_cliente_base", Variant("BASE")},
                                  {"ind_cliente_base", Variant("C")}});
        // Subjects and their periods.
        period("S1", dateOf(2020, 1, 1), dateOf(2023, 12, 31), "Rossi old");
        // Starts the day after the older period ends, so one date matches at most one of the two.
        // Note, language, nation and tax number are given here only, which is why the call for
        // 2022 expects flg_note "0" and no language text.
        period("S1", dateOf(2024, 1, 1), open, "Rossi",
               {{"des_note", Variant("note")}, {"cod_lingua", Variant("IT")}, {"cod_naz", Variant("IT")},
                {"cod_piva", Variant("01234567890")}});
        // The agent is a subject too, and its name is read for the same date: at 2019-01-01 no
        // period of AG is valid and des_agente is Null.
        period("AG", dateOf(2020, 1, 1), open, "Agente Uno");
        period("S2", dateOf(2020, 1, 1), open, "Fornitore", {{"cod_naz", Variant("XX")}});
        // Has a period but no record: the record form returns no row for it, the subject form
        // falls back on the base customer.
        period("S3", dateOf(2020, 1, 1), open, "Solo soggetto");
        // S4 is switched off in its period and S5 in its record, so each form can be shown to skip
        // a row by its own flag.
        period("S4", dateOf(2020, 1, 1), open, "Spento", {{"ind_stato_onoff", Variant("0")}});
        period("S5", dateOf(2020, 1, 1), open, "Cliente spento");
        period("S6", dateOf(2020, 1, 1), open, "Banche senza codice");
        // The records.
        clifor("C", "BASE", {{"cod_pag", Variant("P30")}, {"cod_zona", Variant("Z1")}, {"flg_addebito_bollo", Variant("1")},
                             {"flg_riep_bolle", null}, {"ind_bloccato", null}, {"prc_sco1", Variant(int32_t{5})}});
        // Leaves cod_pag out although the base customer has "P30". The subject form must return
        // Null here, as the base values apply only when there is no record at all. The obsolete
        // date is the limit around which the refusal calls are placed.
        clifor("C", "S1", {{"cod_zona", Variant("Z1")}, {"cod_szona", Variant("SZ1")}, {"cod_agente", Variant("AG")},
                           {"cod_iva", Variant("22")}, {"cod_tipodoc_abitu", Variant("FT")}, {"cod_porto", Variant("P")},
                           {"cod_asp_beni", Variant("AB")}, {"cod_testo", Variant("T1")},
                           {"cod_agenzia_azi", Variant("AZ1")}, {"dat_obsoleto", dateOf(2024, 6, 15)},
                           {"flg_riep_bolle", Variant("1")}, {"ind_lordo_doc", Variant("L")}});
        // The supplier names its bank itself, so the first-bank rule must leave it alone.
        clifor("F", "S2", {{"cod_banca1", Variant("B1")}, {"cod_agenzia1", Variant("A1")}, {"sig_ccbanc1", Variant("123")}});
        // The same subject as a customer, without a bank or a row among the accounts, shows that
        // neither the bank nor the withholding data of the supplier leaks over.
        clifor("C", "S2", {});
        clifor("C", "S5", {{"ind_stato_onoff", Variant("0")}});
        clifor("C", "S6", {});
        // Accounts: the default second in key order.
        for (auto [ind, code, conto, def] : {std::tuple{"C", "S1", "1000", "0"}, {"C", "S1", "2000", "1"},
                                             {"C", "BASE", "4000", "1"}, {"C", "BASE", "4100", "0"}})
            insert("CO_CLIFOR_PIACONT", {{"ind_clifor", Variant(ind)}, {"cod_clifor", Variant(code)},
                                         {"cod_piacont", Variant(conto)}, {"flg_default", Variant(def)},
                                         {"prg_net", Variant(int32_t{1})}});
        // The variant description wins where there is one: 2000 gives "Var 2000", while 1000 has
        // none and gives "Conto 1000". FIN is reached through the company's agency and not through
        // a customer.
        for (auto [conto, des, var, rari] : {std::tuple{"1000", "Conto 1000", null, Variant("0")},
                                             {"2000", "Conto 2000", Variant("Var 2000"), Variant("1")},
                                             {"4000", "Conto base", null, null}, {"FIN", "Banca c/c", null, null}})
            insert("CO_PIACONT", {{"cod_piacont", Variant(conto)}, {"des_piacont", Variant(des)},
                                  {"des_piacont_var", var}, {"flg_rari", rari}});
        // Banks of S1 for the first-bank rule: a row without bank code first, then B2; the default and a
        // payment-type account never count.
        bank("S1", null, "A0", "000", "0");
        // This is the row expected for S1, giving B2, A2 and 222, although a row without a bank
        // code was inserted before it.
        bank("S1", Variant("B2"), "A2", "222", "0");
        bank("S1", Variant("B1"), "A1", "111", "1");
        // Its code sorts before B2, so it would be picked by a rule that ignored the payment type.
        bank("S1", Variant("B0"), "A9", "999", "0", Variant("RB"));
        // With no bank code on either row the first one still supplies agency and account: the
        // call expects a Null bank with AX and 998.
        bank("S6", null, "AX", "998", "0");
        bank("S6", null, "AY", "999", "0");
        // Look-ups.
        insert("CA_SEDI", {{"cod_anagra_sede", Variant("S1")}, {"ind_sede", Variant("A")}, {"cdn_sede", Variant(int32_t{1})},
                           {"flg_predefinita", Variant("1")}, {"prg_net", Variant(int32_t{1})}});
        // The default seat of kind "D" feeds cdn_sede_div, expected as 2.
        insert("CA_SEDI", {{"cod_anagra_sede", Variant("S1")}, {"ind_sede", Variant("D")}, {"cdn_sede", Variant(int32_t{2})},
                           {"flg_predefinita", Variant("1")}, {"prg_net", Variant(int32_t{1})}});
        // Same kind but not the default, so number 3 must not show up in the result.
        insert("CA_SEDI", {{"cod_anagra_sede", Variant("S1")}, {"ind_sede", Variant("D")}, {"cdn_sede", Variant(int32_t{3})},
                           {"flg_predefinita", Variant("0")}, {"prg_net", Variant(int32_t{1})}});
        insert("MG_TIPODOC", {{"cod_tipodoc", Variant("FT")}, {"des_tipodoc", Variant("Fattura")}});
        insert("CA_IVA", {{"cod_iva", Variant("22")}, {"des_iva", Variant("Iva 22")}});
        insert("CA_LINGUA", {{"cod_lingua", Variant("IT")}, {"des_lingua", Variant("Italiano")}});
        insert("CO_ZONE", {{"cod_zona", Variant("Z1")}, {"des_zona", Variant("Nord")}});
        insert("CO_SZONE", {{"cod_zona", Variant("Z1")}, {"cod_szona", Variant("SZ1")}, {"des_szona", Variant("Nord-Est")}});
        // B2 has no row here, and the call for S1 expects a Null bank description, while the
        // supplier's B1 gives "Banca Uno".
        insert("CA_BANCHE", {{"cod_banca", Variant("B1")}, {"des_banca", Variant("Banca Uno")}});
        insert("CA_BANCHE", {{"cod_banca", Variant("B9")}, {"des_banca", Variant("Banca Nove")}});
        insert("CA_AGENZIE", {{"cod_banca", Variant("B1")}, {"cod_agenzia", Variant("A1")}, {"des_agenzia", Variant("Agenzia Uno")}});
        // A look-up in two steps: AZ1 leads to bank B9 and account FIN, and their descriptions
        // arrive as des_agenzia_azi "Banca Nove" and des_piacont_fin "Banca c/c".
        insert("CO_AGENZIA_AZI", {{"cod_agenzia_azi", Variant("AZ1")}, {"cod_banca", Variant("B9")},
                                  {"cod_piacont_fin", Variant("FIN")}});
        insert("CA_NAZIONI", {{"cod_naz", Variant("IT")}, {"ind_area_naz", Variant("1")}, {"ind_sepa", Variant("N")}});
        // A nation without area and SEPA flag: the result shows "0" and "S", the same as when no
        // nation is found.
        insert("CA_NAZIONI", {{"cod_naz", Variant("XX")}});
        // Read for S2 as a supplier only. Its cod_cnp leads on to the next look-up, from which
        // ind_contr_prev "2" comes.
        insert("RI_PERC", {{"cod_perc", Variant("S2")}, {"ind_tipo_perc", Variant("A")}, {"cod_caurit", Variant("CR")},
                           {"cod_cnp", Variant("CNP")}, {"ind_lordo_pag", Variant("1")}, {"ind_lordo_doc", Variant("2")},
                           {"cod_pdc_ritenuta", Variant("PR")}, {"cod_pdc_anticipi", Variant("PA")},
                           {"cod_tipo_enasarco", Variant("E")}});
        // A row that matches by code alone. The customer call expects ind_tipo_perc Null, so the
        // indicator must take part in the join.
        insert("RI_PERC", {{"cod_perc", Variant("S1")}, {"ind_tipo_perc", Variant("X")}});  // S1 is a customer
        insert("CA_RI_CASPREV", {{"cod_cnp", Variant("CNP")}, {"ind_contr_prev", Variant("2")}});
        insert("CO_CLIFOR_TESTI", {{"cod_testo", Variant("T1")}, {"flg_automatico", Variant("1")},
                                   {"flg_evas_auto", Variant("0")}, {"prg_net", Variant(int32_t{1})}});
        insert("CA_PORTO", {{"cod_porto", Variant("P")}, {"des_porto", Variant("Franco")}});
        insert("CA_ASPBENI", {{"cod_asp_beni", Variant("AB")}, {"des_asp_beni", Variant("Cartoni")}});
    }

    Variant obj_;
};

// One call with its arguments and what should come back. The maps list just the columns worth
// checking, and an empty map for the second row skips that row.
struct Call {
    const char* what;
    // The change is not undone afterwards, so it also applies to the calls that follow in the
    // table.
    const char* setup;  // SQL run before the call, or nullptr
    const char* code;
    Variant validita;
    const char* ind;
    // The first flag chooses the form: false starts from the record and gives 99 columns, true
    // starts from the subject and gives 93. The second asks for the refusal of obsolete codes.
    bool accetta, obsoleto;
    // Missing means that the argument is left out of the call altogether.
    Variant dataObsoleto;
    // A value of -1 accepts any error number, for a failure whose number depends on the engine.
    int32_t error;     // expected error number, 0 for none
    // Not looked at when an error is expected. With 0 rows the column count is still compared,
    // since an empty result keeps its columns.
    int rows, columns;
    std::map<std::string, std::string> first;   // column -> value of the first row ("<null>" for Null)
    std::map<std::string, std::string> second;  // of the second row
};

TEST_P(Decoding, ATableOfCalls) {
    // A date of 0 means today, both for the validity and for the obsolete check. The fixed date in
    // 2024 falls in the newer period of S1.
    const Variant zero(int32_t{0}), d2024 = dateOf(2024, 3, 1), none = Variant::missing();
    // Order matters at the end: the base customer is removed first, and the table drop comes last
    // because any later call would fail on it. Date fractions are times of day: 0.75 added to
    // 2023-12-31 is 18:00, which must still find the period ending that day.
    const Call calls[] = {
        {"record form: the current period, default account first, first bank", nullptr, "S1", d2024, "C", false, false,
         none, 0, 2, 99,
         {{"des_ragsoc", "Rossi"}, {"flg_note", "1"}, {"cod_piva", "01234567890"}, {"cod_clifor", "S1"},
          {"ind_clifor", "C"}, {"flg_automatico", "1"}, {"flg_evas_auto", "0"}, {"cod_piacont", "2000"},
          {"flg_default", "1"}, {"des_piacont", "Var 2000"}, {"flg_rari", "1"}, {"des_tipodoc_abitu", "Fattura"},
          {"des_iva", "Iva 22"}, {"des_lingua", "Italiano"}, {"des_zona", "Nord"}, {"des_szona", "Nord-Est"},
          {"des_agente", "Agente Uno"}, {"des_agenzia_azi", "Banca Nove"}, {"des_piacont_fin", "Banca c/c"},
          {"cdn_sede_amm", "1"}, {"cdn_sede_div", "2"}, {"ind_area_naz", "1"}, {"ind_sepa", "N"},
          {"des_porto", "Franco"}, {"des_asp_beni", "Cartoni"}, {"ind_tipo_perc", "<null>"},
          {"cod_banca1", "B2"}, {"cod_agenzia1", "A2"}, {"sig_ccbanc1", "222"}, {"ind_lordo_doc_cli", "L"},
          {"flg_riep_bolle", "1"}, {"des_banca", "<null>"}},
         {{"cod_piacont", "1000"}, {"flg_default", "0"}, {"des_piacont", "Conto 1000"}, {"cod_banca1", "<null>"}}},
        {"record form: an older period", nullptr, "S1", dateOf(2022, 5, 1), "C", false, false, none, 0, 2, 99,
         {{"des_ragsoc", "Rossi old"}, {"flg_note", "0"}, {"des_lingua", "<null>"}}, {}},
        {"record form: the last day of a period is valid all day", nullptr, "S1",
         Variant(Date{vb::DateSerial(2023, 12, 31).serial + 0.75}), "C", false, false, none, 0, 2, 99,
         {{"des_ragsoc", "Rossi old"}}, {}},
        {"record form: date 0 is today", nullptr, "S1", zero, "C", false, false, none, 0, 2, 99,
         {{"des_ragsoc", "Rossi"}}, {}},
        {"record form: no period valid at the date", nullptr, "S1", dateOf(2019, 1, 1), "C", false, false, none, 0, 2,
         99,
         {{"des_ragsoc", "<null>"}, {"cod_valuta", "<null>"}, {"flg_note", "0"}, {"des_lingua", "<null>"},
          {"ind_area_naz", "0"}, {"ind_sepa", "S"}, {"cod_clifor", "S1"}, {"des_agente", "<null>"}},
         {}},
        {"record form: a code of the other kind only", nullptr, "S1", d2024, "F", false, false, none, 0, 0, 99, {}, {}},
        {"record form: a record switched off", nullptr, "S5", d2024, "C", false, false, none, 0, 0, 99, {}, {}},
        {"record form: no record", nullptr, "S3", d2024, "C", false, false, none, 0, 0, 99, {}, {}},
        {"record form: an empty indicator", nullptr, "S1", d2024, "", false, false, none, 0, 0, 99, {}, {}},
        {"record form: a supplier gets the withholding columns, a named bank is kept", nullptr, "S2", d2024, "F",
         false, false, none, 0, 1, 99,
         {{"ind_tipo_perc", "A"}, {"cod_caurit_perc", "CR"}, {"cod_cnp_perc", "CNP"}, {"ind_lordo_pag", "1"},
          {"ind_lordo_doc_for", "2"}, {"cod_pdc_ritenuta", "PR"}, {"cod_pdc_anticipi", "PA"},
          {"ind_contr_prev", "2"}, {"cod_tipo_enasarco", "E"}, {"cod_banca1", "B1"}, {"cod_agenzia1", "A1"},
          {"sig_ccbanc1", "123"}, {"des_banca", "Banca Uno"}, {"des_agenzia", "Agenzia Uno"},
          {"cdn_sede_amm", "0"}, {"cdn_sede_div", "0"}, {"ind_area_naz", "0"}, {"ind_sepa", "S"},
          {"cod_piacont", "<null>"}}},
        {"record form: the same subject as a customer has no withholding columns and no bank", nullptr, "S2", d2024,
         "C", false, false, none, 0, 1, 99,
         {{"ind_tipo_perc", "<null>"}, {"cod_banca1", "<null>"}, {"cod_agenzia1", "<null>"}, {"sig_ccbanc1", "<null>"}},
         {}},
        {"record form: only bank rows without a bank code", nullptr, "S6", d2024, "C", false, false, none, 0, 1, 99,
         {{"cod_banca1", "<null>"}, {"cod_agenzia1", "AX"}, {"sig_ccbanc1", "998"}}, {}},
        {"subject form: a record joined keeps its own values", nullptr, "S1", d2024, "C", true, false, none, 0, 2, 93,
         {{"cod_clifor", "S1"}, {"cod_pag", "<null>"}, {"cod_zona", "Z1"}, {"flg_riep_bolle", "1"},
          {"ind_bloccato", "<null>"}, {"val_fido", "0"}, {"cod_piacont", "2000"}, {"flg_default", "1"},
          {"cod_banca1", "B2"}, {"ind_lordo_doc_cli", "L"}, {"des_zona", "Nord"}},
         {{"cod_piacont", "1000"}}},
        {"subject form: no record takes the base customer's values", nullptr, "S3", d2024, "C", true, true, none, 0, 1,
         93,
         {{"des_ragsoc", "Solo soggetto"}, {"cod_clifor", "<null>"}, {"ind_clifor", "<null>"},
          {"dat_obsoleto", "<null>"}, {"cod_pag", "P30"}, {"cod_zona", "Z1"}, {"prc_sco1", "5"},
          {"flg_addebito_bollo", "1"}, {"flg_riep_bolle", "0"}, {"ind_bloccato", "0"}, {"val_fido", "0"},
          {"ind_fido_doc_evas", "0"}, {"ind_fido_impegni", "0"}, {"cod_piacont", "4000"}, {"flg_default", "1"},
          {"des_zona", "<null>"}, {"des_piacont", "<null>"}, {"cod_banca1", "<null>"}}},
        {"subject form: an empty indicator", nullptr, "S1", d2024, "", true, false, none, 0, 1, 93,
         {{"des_ragsoc", "Rossi"}, {"cod_clifor", "<null>"}, {"cod_pag", "P30"}}},
        {"subject form: a period switched off", nullptr, "S4", d2024, "C", true, false, none, 0, 0, 93, {}, {}},
        {"subject form: no period valid at the date", nullptr, "S1", dateOf(2019, 1, 1), "C", true, false, none, 0, 0,
         93, {}, {}},
        {"obsolete: the day before is accepted", nullptr, "S1", d2024, "C", false, true, dateOf(2024, 6, 14), 0, 2, 99,
         {{"cod_clifor", "S1"}}, {}},
        {"obsolete: on the day itself", nullptr, "S1", d2024, "C", false, true, dateOf(2024, 6, 15), kObsolete, 0, 0,
         {}, {}},
        {"obsolete: the day after, late in the day", nullptr, "S1", d2024, "C", false, true,
         Variant(Date{vb::DateSerial(2024, 6, 16).serial + 0.9}), kObsolete, 0, 0, {}, {}},
        {"obsolete: today", nullptr, "S1", d2024, "C", false, true, zero, kObsolete, 0, 0, {}, {}},
        {"obsolete: not asked for", nullptr, "S1", d2024, "C", false, false, dateOf(2024, 6, 16), 0, 2, 99, {}, {}},
        {"obsolete: the subject form", nullptr, "S1", d2024, "C", true, true, dateOf(2024, 6, 15), kObsolete, 0, 0,
         {}, {}},
        {"subject form: no base customer", "UPDATE CO_AZIENDA_PAR SET cod_cliente_base = NULL", "S3", d2024, "C", true,
         false, none, 0, 1, 93,
         {{"cod_pag", "<null>"}, {"flg_addebito_bollo", "0"}, {"ind_bloccato", "0"}, {"ind_lordo_inc", "0"},
          {"ind_lordo_doc_cli", "0"}, {"cod_piacont", "<null>"}, {"flg_default", "0"}, {"val_fido", "0"}}},
        {"a failing read is raised as it is", "DROP TABLE CA_SEDI", "S1", d2024, "C", false, false, none, -1, 0, 0, {},
         {}},
    };
    // The calls share one database and one transaction object, so a level left open by one call
    // would show in the next as well.
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        if (c.setup) raw().execute(c.setup, {});
        // The transaction and the information object are passed by reference, the other arguments
        // by value, in the order the method takes them.
        std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(info_), Variant(c.code), c.validita, Variant(c.ind),
                                  Variant(c.accetta), Variant(c.obsoleto)};
        // The argument is optional and last, so leaving it off is how its absence is tested. The
        // call for S3 asks for the refusal without a date and passes, as S3 has no obsolete date.
        if (!c.dataObsoleto.isMissing()) args.push_back(c.dataObsoleto);
        Variant result;
        // The result is assigned inside the lambda, so it stays empty when the call raises.
        const int32_t error = errorOf([&] { result = call(obj_, "DecodificaCliForAnagraficaSto", args); });
        // Stands before the error branch so that refused and failing calls are checked as well as
        // those that return rows.
        EXPECT_EQ(openLevel(), 0);  // the connection it opened is closed on every way out
        if (c.error) {
            if (c.error == -1) {
                EXPECT_NE(error, 0);
            } else {
                EXPECT_EQ(error, c.error);
            }
            // There is no recordset to look at after an expected error.
            continue;
        }
        // Fatal on purpose: after an unexpected error there is no recordset, and the lines below
        // would use an empty result.
        ASSERT_EQ(error, 0);
        Ref<ado::Recordset> rs = result.asObject<ado::Recordset>();
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->Fields().Count(), c.columns);
        EXPECT_EQ(rs->RecordCount(), c.rows);
        // Moving to the first row needs a row to be there.
        if (c.rows == 0) continue;
        rs->MoveFirst();
        for (const auto& [column, value] : c.first) EXPECT_EQ(text(rs->Fields(column).Value()), value) << column;
        // A second row exists where the subject has two accounts. For S1 the default account 2000
        // comes first and 1000 second, and the second row has a Null cod_banca1 because the
        // first-bank rule fills the first row only.
        if (c.second.empty()) continue;
        rs->MoveNext();
        for (const auto& [column, value] : c.second) EXPECT_EQ(text(rs->Fields(column).Value()), value) << column;
    }
}

// The refusal has its number and the message service's text; its source is not extended.
TEST_P(Decoding, TheObsoleteRefusalCarriesTheMessageText) {
    // The message row is added in this test alone; the refusals in the table of calls are checked
    // by number without it.
    insert("SY_MESSAGGI", {{"num_messaggio", Variant(kObsolete)}, {"des_messaggio", Variant("Codice obsoleto")}});
    // 2024-07-01 is after the obsolete date of 2024-06-15, and the second flag asks for the check,
    // so the call has to refuse.
    std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(info_), Variant("S1"), dateOf(2024, 3, 1), Variant("C"),
                              Variant(false),      Variant(true),         dateOf(2024, 7, 1)};
    ComError e = expectError([&] { call(obj_, "DecodificaCliForAnagraficaSto", args); }, kObsolete, "Codice obsoleto");
    // Neither the method name nor a line break may appear in the source, which is how an extended
    // one would show.
    EXPECT_EQ(e.source().find("DecodificaCliForAnagraficaSto"), std::string::npos) << e.source();
    EXPECT_EQ(e.source().find('\n'), std::string::npos) << e.source();
}

// A connection the caller opened stays open; the call closes only its own.
TEST_P(Decoding, AConnectionTheCallerOpenedStaysOpen) {
    // Opens the connection through the database service first, so the decoding call finds the
    // transaction at level 1 and not at 0.
    auto db = newService();
    std::vector<Variant> open{Variant::byRef(tx_), Variant("")};
    // The returned mode has to be kept, as the closing call takes it back.
    const Variant mode = call(db, "ApriCn", open);
    ASSERT_EQ(openLevel(), 1);
    // The flags and the obsolete date are left out here, so this also runs the call with its
    // optional arguments absent.
    std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(info_), Variant("S1"), dateOf(2024, 3, 1), Variant("C")};
    call(obj_, "DecodificaCliForAnagraficaSto", args);
    // Level 1 shows both halves of the rule: 0 would mean that the caller's connection was closed,
    // 2 that the call left its own open.
    EXPECT_EQ(openLevel(), 1);
    EXPECT_TRUE(vb::CBool(getProperty(tx_, "ConnessioneAperta")));
    // A copy that can be changed, because the mode is const and the closing call takes it by
    // reference.
    Variant m = mode;
    std::vector<Variant> close{Variant::byRef(tx_), Variant::byRef(m)};
    call(db, "ChiudiCn", close);
    // The caller's own close brings the level back to 0, so the decoding call left the count in
    // balance.
    EXPECT_EQ(openLevel(), 0);
}

// Both engines must give the same texts, counts and error numbers from the one table of calls.
INSTANTIATE_TEST_SUITE_P(Engines, Decoding, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
