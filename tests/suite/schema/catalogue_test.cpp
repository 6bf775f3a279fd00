// The catalogue against the column lists, keys and kinds the components rely on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/com_error.h"
#include "suite/schema/catalogue.h"
#include "tests/support/expect_error.h"

namespace orv::schema {
namespace {

// Compares the in-memory schema catalogue with expectations written out by hand, so no test here
// opens a database. The first test walks kMembers, whose rows fix a table's column count, end
// columns, key order and the place of prg_net; the later ones cover audit columns, name look-up,
// kinds, defaults, seed rows and joined tables. The tests read the same catalogue and change
// nothing in it, so they can run in any order. A deliberate change to the catalogue has to be
// repeated in these expectations.
struct Member {
    const char* table;
    size_t listed;        // names in the column list
    const char* first;
    // The ends belong to the column list, which leaves prg_net out: CO_GRUCLIFOR has prg_net as
    // its 43rd and last selected column, yet last is ind_stato_onoff, the 42nd listed name.
    const char* last;
    size_t prgNet;        // 1-based place of prg_net among the selected columns
    // Compared as a whole vector, so the order of the key columns counts as well as their names.
    std::vector<std::string> keys;
};

// The table objects' tables: their column lists are exactly the physical
// columns with prg_net at its select place.
const Member kMembers[] = {
    {"CO_VETTORI", 26, "ExtensionId", "ind_stato_onoff", 19, {"cod_vettore"}},
    {"CO_VETTORI_MEZ", 8, "ExtensionId", "cod_propr", 6, {"cod_vettore", "sig_targa"}},
    {"CO_GRUCLIFOR", 42, "ExtensionId", "ind_stato_onoff", 43, {"ind_gruclifor", "cod_gruclifor"}},
    {"CO_GRUCLIFOR_PDC", 5, "ExtensionId", "flg_default", 6, {"ind_gruclifor", "cod_gruclifor", "cod_piacont"}},
    {"CO_SEDI_AGE", 12, "ExtensionId", "cod_zona", 13, {"cod_anagra_sede", "ind_sede", "cdn_sede"}},
    {"CA_PRIVACY_CONS", 9, "ExtensionId", "flg_agg_release", 10, {"cod_privacy_cons"}},
    {"CA_DELEG_INTRA", 8, "ExtensionId", "num_ult_invio", 9, {"cod_anagra", "data_invio"}},
    {"CA_ANAGRAFICHE", 100, "ExtensionId", "ind_stato_onoff", 88, {"cod_anagra"}},
    {"CA_ANAGRAFICHE_STO", 97, "ExtensionId", "dat_iniz_validita", 98, {"cod_anagra", "dat_iniz_validita"}},
    {"CA_SEDI", 45, "ExtensionId", "guid_prospect", 46, {"cod_anagra_sede", "ind_sede", "cdn_sede"}},
    {"CO_CLIFOR", 148, "ExtensionId", "ind_stato_onoff", 149, {"ind_clifor", "cod_clifor"}},
    {"CO_CLIFOR_PIACONT", 5, "ExtensionId", "flg_default", 6, {"ind_clifor", "cod_clifor", "cod_piacont"}},
    {"CO_CLIFOR_SALDI_V", 26, "ExtensionId", "val_saldo_progr_val", 9,
     {"ind_clifor", "cod_clifor", "cod_piacont", "cod_attivita_cont", "num_esercizio", "cod_area", "cod_valuta"}},
    {"CO_CLIFOR_ESER", 11, "ExtensionId", "val_ricavo", 12,
     {"ind_clifor", "cod_clifor", "cod_attivita_cont", "num_esercizio", "num_anno", "num_mese"}},
    {"CO_CLIFOR_PROG", 8, "ExtensionId", "val_ordini", 9, {"ind_clifor", "cod_clifor"}},
    {"CO_CLIFOR_TESTI", 5, "ExtensionId", "txt_testo", 5, {"cod_testo"}},
    {"CO_CLIFOR_TESTI_LN", 4, "ExtensionId", "txt_testo", 4, {"cod_lingua", "cod_testo"}},
    {"DT_CLIFOR_CORR", 11, "ExtensionId", "flg_trasf_finito", 12, {"ind_clifor", "cod_clifor", "cod_punto_vendita"}},
    {"CO_CLIFOR_EMAIL", 11, "ExtensionId", "des_email_ccn", 9, {"ind_clifor", "cod_clifor", "prg_riga"}},
    {"CO_DICH_INT", 54, "ExtensionId", "val_lim_oper", 55,
     {"ind_clifor", "cod_clifor", "ind_periodo", "num_anno", "prg_riga"}},
    {"CO_CLIFOR_BANCHE", 19, "cdn_sede", "ExtensionId", 20, {"guid_banche"}},
};

TEST(Catalogue, TableObjectColumnListsKeysAndRowVersion) {
    for (const auto& m : kMembers) {
        SCOPED_TRACE(m.table);
        const Table& t = table(m.table);
        auto listed = t.listedColumns();
        // Stops the test on a wrong count, because front() and back() on an empty list are
        // undefined.
        ASSERT_EQ(listed.size(), m.listed);
        EXPECT_EQ(listed.front(), m.first);
        EXPECT_EQ(listed.back(), m.last);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "prg_net"), 0);
        // Also guards the index on the next line: with 26 listed names CO_VETTORI must have 27
        // columns, so place 19, which is index 18, exists.
        ASSERT_EQ(t.columns.size(), m.listed + 1);  // nothing added beyond prg_net
        EXPECT_EQ(t.columns[m.prgNet - 1].name, "prg_net");
        EXPECT_EQ(t.keys, m.keys);
        for (const auto& k : m.keys) {
            EXPECT_FALSE(t.column(k)->nullable) << k;
        }
    }
    // Exact places the components depend on.
    const Table& v = table("CO_VETTORI");
    // These indexes are 0-based while prgNet is 1-based. Place 19 puts prg_net at index 18, so 17
    // and 19 are its neighbours on either side.
    EXPECT_EQ(v.columns[17].name, "des_campo_libero6");
    EXPECT_EQ(v.columns[19].name, "sig_iscr_auto");
    const Table& a = table("CA_ANAGRAFICHE");
    // The same check around place 88: prg_net sits at index 87, between 86 and 88.
    EXPECT_EQ(a.columns[86].name, "cod_natgiu");
    EXPECT_EQ(a.columns[88].name, "cod_atecofin");
    EXPECT_TRUE(table("CO_CLIFOR").column("ind_CVS"));
}

TEST(Catalogue, AuditColumnsStandWhereTheComponentsPutThem) {
    // Tables that must have none of the four audit columns. A new table either carries all four or
    // has to be added here.
    const std::vector<std::string> without = {"CO_GRUCLIFOR_PDC", "CO_CLIFOR_PIACONT", "CO_CLIFOR_ESER",
                                              "CO_CLIFOR_PROG", "CO_CLIFOR_SALDI_V", "CO_CLIFOR_TESTI",
                                              "CO_CLIFOR_TESTI_LN", "CO_CLIFOR_EMAIL", "CO_DICH_INT"};
    for (const auto& t : tables()) {
        // Views are held neither to the audit columns nor to ExtensionId.
        if (t.view) continue;
        bool none = std::find(without.begin(), without.end(), t.name) != without.end();
        for (auto a : {"cod_utente_cre", "dat_utente_cre", "cod_utente_mod", "dat_utente_mod"}) {
            // Checked in both directions: a table named above fails if it gains one of the
            // columns, and another table fails if it lacks one.
            EXPECT_EQ(t.column(a) != nullptr, !none) << t.name << "." << a;
        }
        // Once this column is found the list cannot be empty, so front() below is valid.
        ASSERT_TRUE(t.column("ExtensionId")) << t.name;
        // The exception matches its row in kMembers, where the list begins with cdn_sede and ends
        // with ExtensionId.
        if (t.name != "CO_CLIFOR_BANCHE") {
            EXPECT_EQ(t.columns.front().name, "ExtensionId") << t.name;
        }
    }
    // A look-up table gets ExtensionId and the audit columns outside its column list.
    const Table& lingua = table("CA_LINGUA");
    EXPECT_EQ(lingua.listedColumns(), (std::vector<std::string>{"cod_lingua", "des_lingua"}));
    // 2 listed names + ExtensionId + 4 audit columns = 7, which leaves no room for a prg_net here.
    EXPECT_EQ(lingua.columns.size(), 7u);
}

TEST(Catalogue, LookupsIgnoreCaseAndAnswerTheCatalogueSpelling) {
    ASSERT_TRUE(findTable("co_vettori"));
    EXPECT_EQ(findTable("co_vettori")->name, "CO_VETTORI");
    EXPECT_EQ(findTable("Vw_PiaCont")->name, "VW_PIACONT");
    // A longer name is not matched by its beginning. An unknown name gives null here, whereas
    // table() raises error 5 for one, as the end of this test shows.
    EXPECT_EQ(findTable("CO_VETTORI_X"), nullptr);
    EXPECT_EQ(canonicalColumn("extensionid"), "ExtensionId");
    EXPECT_EQ(canonicalColumn("IND_CVS"), "ind_CVS");
    EXPECT_EQ(canonicalColumn("des_60"), "des_60");
    EXPECT_EQ(canonicalColumn("des_naz_fis"), std::nullopt);  // an alias, no column
    // Case is ignored at both steps, the table and then its column, and the column found still
    // carries the catalogue's own spelling.
    const Column* c = table("co_clifor").column("COD_CLIFOR");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "cod_clifor");
    ::orv::test::expectError([] { table("NO_SUCH_TABLE"); }, 5, ::testing::HasSubstr("NO_SUCH_TABLE"));
}

TEST(Catalogue, KindsAndWidthsFollowNamesAndOverrides) {
    struct Case {
        const char* table;
        const char* column;
        Kind kind;
        // Width goes with Text, precision and scale with Decimal; 0 stands where a figure is not
        // set, which for Text happens with txt_testo.
        int width, precision, scale;
    };
    // The beginning of a name does not settle everything: sig_iban and sig_bban share theirs but
    // are 34 and 26 wide.
    const Case cases[] = {
        {"CA_DELEG_INTRA", "data_invio", Kind::Date, 0, 0, 0},
        {"CO_VETTORI", "dat_iscr_auto", Kind::Date, 0, 0, 0},
        {"CO_VETTORI", "val_campo_libero7", Kind::Decimal, 0, 15, 4},
        {"CO_GRUCLIFOR", "prc_sco1", Kind::Decimal, 0, 9, 4},
        {"CO_GRUCLIFOR_PDC", "flg_default", Kind::Text, 1, 0, 0},
        {"CO_CLIFOR", "ind_CVS", Kind::Text, 1, 0, 0},
        {"CO_CLIFOR_BANCHE", "guid_banche", Kind::Text, 38, 0, 0},
        {"CO_SEDI_AGE", "cdn_sede", Kind::Integer, 0, 0, 0},
        {"CO_CLIFOR_TESTI", "txt_testo", Kind::Text, 0, 0, 0},
        {"SY_CAMPICALCOLATI", "des_60", Kind::Text, 60, 0, 0},
        {"CO_CLIFOR_BANCHE", "sig_iban", Kind::Text, 34, 0, 0},
        {"CO_CLIFOR_BANCHE", "sig_bban", Kind::Text, 26, 0, 0},
        {"CO_VETTORI", "prg_net", Kind::Integer, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.table) + "." + k.column);
        const Column* c = table(k.table).column(k.column);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, k.kind);
        EXPECT_EQ(c->width, k.width);
        EXPECT_EQ(c->precision, k.precision);
        EXPECT_EQ(c->scale, k.scale);
    }
    // The foreign account number of up to 60 characters fits the two parts.
    const Table& b = table("CO_CLIFOR_BANCHE");
    // 34 + 26 = 60, so narrowing one of the two columns means widening the other.
    EXPECT_EQ(b.column("sig_iban")->width + b.column("sig_bban")->width, 60);
    EXPECT_TRUE(table("SY_TRACE").column("prg_trace")->identity);
}

TEST(Catalogue, DefaultsAndSeedRows) {
    auto d = defaults("CA_PRIVACY_CONS");
    // Searched for rather than compared as a whole list, so further defaults and their order do
    // not matter. Values are held as text, numbers included.
    EXPECT_NE(std::find(d.begin(), d.end(), std::pair<std::string, std::string>{"flg_agg_release", "0"}), d.end());
    auto g = defaults("CO_GRUCLIFOR");
    EXPECT_NE(std::find(g.begin(), g.end(), std::pair<std::string, std::string>{"ind_stato_onoff", "1"}), g.end());
    EXPECT_NE(std::find(g.begin(), g.end(), std::pair<std::string, std::string>{"prg_net", "0"}), g.end());
    EXPECT_EQ(table("SY_CAMPICALCOLATI").seeds.size(), 1u);
    bool prospect = false;
    // Looks through all columns of all seed rows, so the test depends on the message text and not
    // on its column or number.
    for (const auto& row : table("SY_MESSAGGI").seeds)
        for (const auto& [col, value] : row.values)
            if (value == "Attenzione! Esiste un prospect collegato.") prospect = true;
    EXPECT_TRUE(prospect);
}

TEST(Catalogue, EveryTableTheComponentsJoinIsThere) {
    for (auto name : {"VW_PIACONT", "VW_AZIENDA_PAR", "SY_CAMPICALCOLATI", "SY_TRACE", "SY_MESSAGGI",
                      "SY_ABILITAZIONI", "SY_METASCHEMA", "SY_DOMINIO", "SY_MODULI_ATTIVI", "CA_PROGNUM",
                      "CO_PROGNUM", "CA_PROSPECT", "CO_PROSPECT", "CA_CONTATTI", "CA_NAZIONI", "RI_PERC",
                      "CO_DICH_INT_PROG", "CO_ATTIVITA_IVA", "DT_PUNTO_VENDITA", "CA_SOGG_FISCALI"})
        EXPECT_TRUE(findTable(name)) << name;
    // findTable answers for views as well as tables, so the flag has to be checked separately.
    EXPECT_TRUE(table("VW_PIACONT").view);
    EXPECT_TRUE(table("CA_NAZIONI").column("ind_sepa"));
    EXPECT_TRUE(table("CA_CONTATTI").column("flg_acqusiti"));
}

}  // namespace
}  // namespace orv::schema
