// Every table object, created by its ProgID, answers its table name, key
// columns, column list and default SELECT to the character; the default
// SELECT lists the column list with prg_net at the member's place.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "tests/support/components.h"

namespace orv::test {
namespace {

struct Member {
    const char* progId;
    const char* table;
    const char* keys;     // blank-separated, in key order
    const char* columns;  // the column list, blank-separated
    int prgNetAt;         // 0-based position of prg_net among the select columns
};

// The members' data as the master-data documentation lists it.
const Member kMembers[] = {
    {"ORVBGAnag.clsBtCO_VETTORI", "CO_VETTORI", "cod_vettore",
     "ExtensionId cod_utente_cre cod_utente_mod cod_vettore dat_campo_libero12 dat_campo_libero13 dat_iscr_auto "
     "dat_obsoleto dat_utente_cre dat_utente_mod des_campo_libero1 des_campo_libero14 des_campo_libero15 "
     "des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 sig_iscr_auto "
     "sig_targa val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9 "
     "ind_stato_onoff",
     18},
    {"ORVBGAnag.clsBtCO_VETTORI_MEZ", "CO_VETTORI_MEZ", "cod_vettore sig_targa",
     "ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod cod_vettore sig_targa cod_propr", 5},
    {"ORVBGAnag.clsBtCO_GRUCLIFOR", "CO_GRUCLIFOR", "ind_gruclifor cod_gruclifor",
     "ExtensionId cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod ind_gruclifor cod_gruclifor "
     "cod_agente cod_agenzia_azi cod_asp_beni cod_catprovvi cod_contropartita cod_iva cod_listino cod_mezzo_trasp "
     "cod_pag cod_polcre cod_porto cod_sottoconto cod_szona cod_tipodoc_abitu cod_vettore cod_zona dat_obsoleto "
     "des_gruclifor des_note flg_addebito_bollo flg_addebito_spese flg_allegato flg_gest_part flg_gest_ultprezzi "
     "flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini flg_scrp_fin_fat flg_stampa_scontr flg_stp_prz_bolla "
     "ind_liv_fat ind_mod_fattura prc_sco1 prc_sco2 ind_stato_onoff",
     42},
    {"ORVBGAnag.clsBtCO_GRUCLIFOR_PDC", "CO_GRUCLIFOR_PDC", "ind_gruclifor cod_gruclifor cod_piacont",
     "ExtensionId ind_gruclifor cod_gruclifor cod_piacont flg_default", 5},
    {"ORVBGAnag.clsBtCO_SEDI_AGE", "CO_SEDI_AGE", "cod_anagra_sede ind_sede cdn_sede",
     "ExtensionId cod_pag cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod cod_anagra_sede ind_sede "
     "cdn_sede cod_agente cod_szona cod_zona",
     12},
    {"ORVBGAnag.clsBtCA_PRIVACY_CONS", "CA_PRIVACY_CONS", "cod_privacy_cons",
     "ExtensionId cod_privacy_cons cod_utente_cre cod_utente_mod dat_obsoleto dat_utente_cre dat_utente_mod "
     "des_privacy_cons flg_agg_release",
     9},
    {"ORVBGAnag.clsBtCA_DELEG_INTRA", "CA_DELEG_INTRA", "cod_anagra data_invio",
     "ExtensionId cod_anagra cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod data_invio num_ult_invio",
     8},
    {"ORVBGAnag.clsBtCA_ANAGRAFICHE", "CA_ANAGRAFICHE", "cod_anagra",
     "ExtensionId cod_ateco2008 cod_cuc des_campo_libero14 des_campo_libero15 des_stato_blk_fis "
     "des_stato_blk_res flg_nores_nocfis prg_inv_del_intra prg_myq cod_anagra cod_naz des_ragsoc cod_cfisc "
     "cod_piva flg_piva_ver cod_lingua ind_tipo_diciva cod_valuta des_contatto des_email1 des_email2 "
     "des_url flg_pers_fis des_cogn des_nome ind_sesso cod_localita_nas dat_nasc des_localita_nasc "
     "des_indir_res cod_cap_nasc sig_prov_nasc sig_tel_res cod_naz_nasc cod_localita_res sig_tel1_res "
     "des_localita_res sig_tel2_res sig_fax_res cod_cap_res sig_fax1_res sig_prov_res dat_variaz_res "
     "cod_naz_res ind_dom_diverso des_indir_fis sig_tel_fis cod_localita_fis sig_tel1_fis sig_tel2_fis "
     "sig_fax1_fis sig_fax_fis des_localita_fis cod_cap_fis sig_prov_fis cod_naz_fis flg_privacy "
     "dat_privacy cod_privacy_cons dat_privacy_cons des_campo_libero1 des_campo_libero2 des_campo_libero3 "
     "des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7 val_campo_libero8 "
     "val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 dat_campo_libero13 "
     "dat_obsoleto dat_ult_modif dat_iniz_validita cod_att_istat cod_sorgente des_note cod_utente_cre "
     "dat_utente_cre cod_utente_mod dat_utente_mod cod_cfisc_estero guid_prospect cod_natgiu cod_atecofin "
     "dat_variaz_fis sig_prov_nasc_rl ind_tipo_sogg_3000 flg_escluso_bl dat_nasc_rl des_cogn_rl "
     "des_localita_nasc_rl des_nome_rl cod_naz_rl cod_stato_lib cod_tabella ind_stato_onoff",
     87},
};

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<std::string> strings(const Variant& v) {
    std::vector<std::string> out;
    const SafeArray& a = v.deref().asArray();
    EXPECT_EQ(a.lbound(), 0);
    for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out.push_back(a.at(i).asString());
    return out;
}

class TableMetadata : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBuiltComponents(); }
};

TEST_F(TableMetadata, EveryMemberAnswersItsTextsToTheCharacter) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.progId);
        Variant obj(CreateObject(m.progId));
        EXPECT_EQ(call(obj, "NomeTabella").asString(), m.table);
        EXPECT_EQ(strings(call(obj, "CampiChiave")), words(m.keys));

        std::vector<Variant> info{Variant::nothing()};
        const auto columns = words(m.columns);
        EXPECT_EQ(strings(call(obj, "ElencoCampi", info)), columns);

        std::vector<std::string> select = columns;
        select.insert(select.begin() + m.prgNetAt, "prg_net");
        std::string expected = "SELECT ";
        for (size_t i = 0; i < select.size(); ++i) expected += (i ? "," : "") + std::string(m.table) + "." + select[i];
        expected += " FROM " + std::string(m.table) + " ";
        const std::string sql = getProperty(obj, "SQLDefault").asString();
        EXPECT_EQ(sql, expected);
        EXPECT_EQ(std::count(sql.begin(), sql.end(), ','), static_cast<long>(columns.size()));
    }
}

TEST_F(TableMetadata, DefaultSelectsOfTheDocumentedExamples) {
    Variant agents(CreateObject("ORVBGAnag.clsBtCO_SEDI_AGE"));
    EXPECT_EQ(getProperty(agents, "SQLDefault").asString(),
              "SELECT CO_SEDI_AGE.ExtensionId,CO_SEDI_AGE.cod_pag,CO_SEDI_AGE.cod_utente_cre,CO_SEDI_AGE.cod_utente_mod,"
              "CO_SEDI_AGE.dat_utente_cre,CO_SEDI_AGE.dat_utente_mod,CO_SEDI_AGE.cod_anagra_sede,CO_SEDI_AGE.ind_sede,"
              "CO_SEDI_AGE.cdn_sede,CO_SEDI_AGE.cod_agente,CO_SEDI_AGE.cod_szona,CO_SEDI_AGE.cod_zona,"
              "CO_SEDI_AGE.prg_net FROM CO_SEDI_AGE ");
    Variant accounts(CreateObject("ORVBGAnag.clsBtCO_GRUCLIFOR_PDC"));
    EXPECT_EQ(getProperty(accounts, "SQLDefault").asString(),
              "SELECT CO_GRUCLIFOR_PDC.ExtensionId,CO_GRUCLIFOR_PDC.ind_gruclifor,CO_GRUCLIFOR_PDC.cod_gruclifor,"
              "CO_GRUCLIFOR_PDC.cod_piacont,CO_GRUCLIFOR_PDC.flg_default,CO_GRUCLIFOR_PDC.prg_net FROM "
              "CO_GRUCLIFOR_PDC ");
}

TEST_F(TableMetadata, RitornaInterfacciaAnswersOnlyTheExactName) {
    Variant obj(CreateObject("ORVBGAnag.clsBtCO_VETTORI"));
    struct Case {
        const char* name;
        bool object;
    } cases[] = {{"IBusinessObject", true}, {"ibusinessobject", false}, {"IBusinessObject ", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Variant> args{Variant(c.name)};
        Variant r = call(obj, "RitornaInterfaccia", args);
        EXPECT_EQ(!r.isNothing(), c.object);
        if (c.object) {
            std::vector<Variant> none;
            EXPECT_EQ(call(r, "NomeTabella", none).asString(), "CO_VETTORI");
        }
    }
}

}  // namespace
}  // namespace orv::test
