// Every table object, created by its ProgID, answers its table name, key
// columns, column list and default SELECT to the character; the default
// SELECT lists the column list with prg_net at the member's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "tests/support/components.h"
#include "tests/support/table_texts.h"

namespace orv::test {
namespace {

// One row of kMembers, from which the first test builds every text it expects of one table object.
// The rows fill the struct by position, so the five fields have to stay in the order the rows give
// them. The first four are all strings, so swapping two of those would still compile and show up
// only as failing comparisons.
struct Member {
    // Doubles as the trace text of the loop, so a failed comparison, whose source line is the same
    // for every row, names the object it belongs to.
    const char* progId;
    const char* table;
    // The order counts because the test compares the split names as a vector. CO_GRUCLIFOR, for
    // example, has to answer ind_gruclifor before cod_gruclifor; the same two names the other way
    // round fail.
    const char* keys;     // blank-separated, in key order
    // Long lists are written as several adjacent literals that the compiler joins without adding
    // anything, so each piece but the last has to end in a blank. Without the blank after
    // dat_iscr_auto in the CO_VETTORI row, that name and dat_obsoleto would merge into one word
    // and the list would be a column short. The order is the object's own and not alphabetical:
    // CO_CLIFOR_BANCHE has ExtensionId last while the other rows have it first, so sorting a row
    // breaks its comparison.
    const char* columns;  // the column list, blank-separated
    // Equals the number of listed columns that stand before prg_net in the SELECT, since the list
    // itself leaves prg_net out. In CO_VETTORI_MEZ it is 5: ExtensionId and the four cod_utente
    // and dat_utente columns come first, then prg_net, then cod_vettore. A value equal to the
    // length of the list puts prg_net last, as 12 does for the twelve columns of CO_SEDI_AGE.
    // Adding a column to a row ahead of this position means raising the number by one.
    int prgNetAt;         // 0-based position of prg_net among the select columns
};

// Each member's table, keys and column list, as its table object answers them.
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
    {"ORVBGAnag.clsBtCO_CLIFOR", "CO_CLIFOR", "ind_clifor cod_clifor",
     "ExtensionId cod_agenzia2 cod_banca2 cod_caurit cod_clifor_bl cod_idest cod_ipa cod_listino_cl cod_naz_pagam "
     "cod_tipo_correl cod_tipo_pag dat_att_splitp dat_ini_b2b des_num_dich_cli des_prot_dich des_rifer_amm "
     "flg_abil_disp_med flg_cc_estero flg_escluso_bl flg_escluso_food flg_revcha_acq flg_rich_sogg_bl "
     "flg_saldi_valuta flg_stpicf_dt ind_black_list ind_clifor_bl ind_gest_ivacassa ind_gest_splitp ind_lordo_doc "
     "ind_mod_erog ind_mod_invio_hub ind_sogg_revcha ind_spese_acc ind_spese_tra ind_stampa_fatture "
     "ind_tipo_sogg_3000 num_contrib_noapp num_prg_dich sig_bban2 sig_ccbanc2 sig_iban2 ind_clifor cod_clifor "
     "cod_agente cod_agenzia1 cod_agenzia_azi cod_asp_beni cod_banca1 cod_catprovvi cod_cau_val cod_clifo_cee "
     "cod_contropartita cod_esterno cod_gruclifor cod_iva cod_listino cod_mezzo_trasp cod_pag cod_polcre cod_porto "
     "cod_qual_for_iso cod_szona cod_testo cod_tipo_alias cod_tipodoc_abitu cod_titolo cod_utente_cre "
     "cod_utente_mod cod_vettore cod_zona dat_autorizz dat_campo_libero12 dat_campo_libero13 dat_ini_fe "
     "dat_obsoleto dat_qual_for_iso dat_scad_for_iso dat_ult_parcel_cre dat_utente_cre dat_utente_mod "
     "des_blocco_soll des_campo_libero1 des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 "
     "des_campo_libero6 des_corriere_abb flg_addebito_bollo flg_addebito_spese flg_allegato flg_blocco_soll "
     "flg_cliente_cassa flg_corrispettivi flg_esenz_inter flg_evas_completa flg_exp_tutti_pv flg_fittizio_ecom "
     "flg_gest_part flg_gest_ultprezzi flg_parc_proforma flg_prop_ultprezzi flg_riep_bolle flg_riep_ordini "
     "flg_riep_proforma flg_rivalsa_inps flg_scad_sosp flg_scrp_fin_fat flg_stampa_scontr flg_stp_prz_bolla "
     "flg_trasf_coge ind_CVS ind_bloccato ind_clifo_cee ind_fido_doc_evas ind_fido_impegni ind_gruclifor "
     "ind_liv_fat ind_lordo_inc ind_ragg_bolle ind_stampa_parc ind_stato_trasf ind_tipo_diciva num_gg_trasporto "
     "num_gio_chiusura num_gio_mese_suc num_gio_mese_suc2 num_max_liv_soll num_mese_escl1 num_mese_escl2 "
     "num_priorita_evas prc_magg_onorari prc_sco1 prc_sco2 sig_autorizz sig_autorizz_prot sig_bban1 sig_ccbanc1 "
     "sig_iban1 val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9 "
     "val_fido cod_stato_lib cod_tabella ind_stato_onoff",
     148},
    {"ORVBGAnag.clsBtCO_CLIFOR_PIACONT", "CO_CLIFOR_PIACONT", "ind_clifor cod_clifor cod_piacont",
     "ExtensionId ind_clifor cod_clifor cod_piacont flg_default", 5},
    {"ORVBGAnag.clsBtCO_CLIFOR_SALDI_V", "CO_CLIFOR_SALDI_V",
     "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta",
     "ExtensionId ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta "
     "val_av_chi_per val_av_chi_per_val val_av_ini_per val_av_ini_per_val val_av_per val_av_per_val val_av_sto "
     "val_av_sto_val val_da_chi_per val_da_chi_per_val val_da_ini_per val_da_ini_per_val val_da_per val_da_per_val "
     "val_da_sto val_da_sto_val val_saldo_progr val_saldo_progr_val",
     8},
    {"ORVBGAnag.clsBtCO_CLIFOR_ESER", "CO_CLIFOR_ESER",
     "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese",
     "ExtensionId val_fatturato_nopn val_imponib_nopn ind_clifor cod_clifor cod_attivita_cont num_esercizio "
     "num_anno num_mese val_fatturato val_ricavo",
     11},
    {"ORVBGAnag.clsBtCO_CLIFOR_PROG", "CO_CLIFOR_PROG", "ind_clifor cod_clifor",
     "ExtensionId ind_clifor cod_clifor dat_obsoleto dat_ult_soll num_insoluti val_insoluti val_ordini", 8},
    {"ORVBGAnag.clsBtCO_DICH_INT", "CO_DICH_INT", "ind_clifor cod_clifor ind_periodo num_anno prg_riga",
     "ExtensionId dat_campo_libero12 dat_campo_libero13 des_campo_libero1 des_campo_libero14 des_campo_libero15 "
     "des_campo_libero2 des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 des_num_dich_cli "
     "des_prot_dich des_prot_dich_int flg_cess_intra flg_cess_rsm flg_dich_int flg_dich_iva_pres flg_dich_trasf "
     "flg_esportaz flg_oper_assim flg_oper_straord flg_ric_verif ind_tipo_plafond num_prg_dich num_prg_dich_int "
     "val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9 "
     "val_plafond_inizio ind_clifor cod_clifor dat_emessa dat_fine_period dat_inizio_per dat_primo_utilizzo "
     "dat_registrazione dat_ricevimento des_esenz des_operaz flg_dogana flg_revoca flg_stampata ind_periodo ind_res "
     "ind_tipo_op num_anno num_anno_eff prg_dich_dest prg_dich_em prg_riga val_lim_oper",
     54},
    {"ORVBGAnag.clsBtCO_CLIFOR_BANCHE", "CO_CLIFOR_BANCHE", "guid_banche",
     "cdn_sede flg_cc_estero ind_sede ind_clifor cod_clifor cod_agenzia cod_banca cod_tipo_pag cod_utente_cre "
     "cod_utente_mod dat_utente_cre dat_utente_mod flg_banca_princ flg_default guid_banche sig_bban sig_ccbanc "
     "sig_iban ExtensionId",
     19},
    {"ORVBGAnag.clsBtCO_CLIFOR_TESTI", "CO_CLIFOR_TESTI", "cod_testo",
     "ExtensionId cod_testo flg_automatico flg_evas_auto txt_testo", 4},
    {"ORVBGAnag.clsBtCO_CLIFOR_TESTI_LN", "CO_CLIFOR_TESTI_LN", "cod_lingua cod_testo",
     "ExtensionId cod_lingua cod_testo txt_testo", 3},
    {"ORVBGAnag.clsBtDT_CLIFOR_CORR", "DT_CLIFOR_CORR", "ind_clifor cod_clifor cod_punto_vendita",
     "ExtensionId ind_clifor cod_clifor cod_punto_vendita cod_clifor_temp cod_fidelity_temp cod_utente_cre "
     "cod_utente_mod dat_utente_cre dat_utente_mod flg_trasf_finito",
     11},
    {"ORVBGAnag.clsBtCO_CLIFOR_EMAIL", "CO_CLIFOR_EMAIL", "ind_clifor cod_clifor prg_riga",
     "ExtensionId ind_clifor cod_clifor prg_riga ind_sede cdn_sede cod_gruppo_email ind_tipo_invio des_email_a "
     "des_email_cc des_email_ccn",
     8},
    {"ORVBGAnag.clsBtCA_ANAGRAFICHE_STO", "CA_ANAGRAFICHE_STO", "cod_anagra dat_iniz_validita",
     "ExtensionId cod_ateco2008 cod_atecofin cod_att_istat cod_cap_fis cod_cap_nasc cod_cap_res cod_cfisc "
     "cod_cfisc_estero cod_cuc cod_lingua cod_localita_fis cod_localita_nas cod_localita_res cod_natgiu cod_naz "
     "cod_naz_fis cod_naz_nasc cod_naz_res cod_naz_rl cod_piva cod_privacy_cons cod_sorgente cod_stato_lib "
     "cod_tabella cod_utente_cre cod_utente_mod cod_valuta dat_campo_libero12 dat_campo_libero13 dat_fine_validita "
     "dat_nasc dat_nasc_rl dat_obsoleto dat_privacy dat_privacy_cons dat_utente_cre dat_utente_mod dat_variaz_fis "
     "dat_variaz_res des_campo_libero1 des_campo_libero14 des_campo_libero15 des_campo_libero2 des_campo_libero3 "
     "des_campo_libero4 des_campo_libero5 des_campo_libero6 des_cogn des_cogn_rl des_contatto des_email1 des_email2 "
     "des_indir_fis des_indir_res des_localita_fis des_localita_nasc des_localita_nasc_rl des_localita_res des_nome "
     "des_nome_rl des_note des_ragsoc des_stato_blk_fis des_stato_blk_res des_url flg_escluso_bl flg_nores_nocfis "
     "flg_pers_fis flg_piva_ver flg_privacy ind_dom_diverso ind_sesso ind_stato_onoff ind_tipo_diciva "
     "ind_tipo_sogg_3000 sig_fax1_fis sig_fax1_res sig_fax_fis sig_fax_res sig_prov_fis sig_prov_nasc "
     "sig_prov_nasc_rl sig_prov_res sig_tel1_fis sig_tel1_res sig_tel2_fis sig_tel2_res sig_tel_fis sig_tel_res "
     "val_campo_libero10 val_campo_libero11 val_campo_libero7 val_campo_libero8 val_campo_libero9 cod_anagra "
     "dat_iniz_validita",
     97},
    {"ORVBGAnag.clsBtCA_SEDI", "CA_SEDI", "cod_anagra_sede ind_sede cdn_sede",
     "ExtensionId cod_idest cod_ipa des_rifer_amm ind_stato_trasf cod_anagra_sede ind_sede cdn_sede cod_cap "
     "cod_localita cod_naz dat_obsoleto des_email1 des_email2 des_indir des_localita des_sede des_url "
     "flg_predefinita sig_fax sig_fax1 sig_prov sig_tel sig_tel1 sig_tel2 des_campo_libero1 des_campo_libero2 "
     "des_campo_libero3 des_campo_libero4 des_campo_libero5 des_campo_libero6 val_campo_libero7 val_campo_libero8 "
     "val_campo_libero9 val_campo_libero10 val_campo_libero11 dat_campo_libero12 dat_campo_libero13 "
     "des_campo_libero14 des_campo_libero15 cod_utente_cre cod_utente_mod dat_utente_cre dat_utente_mod "
     "guid_prospect",
     45},
};

// Derives from the plain googletest class and not from a database fixture, because the tests ask
// the objects only for texts and interfaces and pass no transaction or recordset.
class TableMetadata : public ::testing::Test {
protected:
    // googletest calls this once, before the first test of the suite, and not before each test.
    // Each test begins with CreateObject on a ProgID, so the registration has to be done by then.
    static void SetUpTestSuite() { registerBuiltComponents(); }
};

// Takes each row through four answers: the table name, the key columns, the column list and the
// default SELECT. The expected SELECT is derived from the expected column list and not from what
// ElencoCampi answered, so a wrong list cannot hide a wrong SELECT.
TEST_F(TableMetadata, EveryMemberAnswersItsTextsToTheCharacter) {
    // The EXPECT checks let the loop go on to the next member after a mismatch, so one run can
    // report several members that differ.
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.progId);
        Variant obj(CreateObject(m.progId));
        EXPECT_EQ(call(obj, "NomeTabella").asString(), m.table);
        EXPECT_EQ(strings(call(obj, "CampiChiave")), words(m.keys));

        // ElencoCampi is given Nothing as its argument, so the column list has to come without any
        // object to draw on.
        std::vector<Variant> info{Variant::nothing()};
        // Serves three times: as the list ElencoCampi must answer, as the base of the SELECT, and
        // for the number of commas. The SELECT therefore works on a copy, and prg_net never gets
        // into this one.
        const auto columns = words(m.columns);
        EXPECT_EQ(strings(call(obj, "ElencoCampi", info)), columns);

        std::vector<std::string> select = columns;
        // vector::insert accepts positions up to and including the end, and anything past that is
        // undefined behaviour, so the bound is checked first, with less-or-equal because appending
        // is allowed. The cast turns a negative position into a huge number, which fails the same
        // check. As an ASSERT it leaves the test, and the members after the bad row go unchecked
        // in that run.
        ASSERT_LE(static_cast<size_t>(m.prgNetAt), select.size());
        // Inserting shifts the columns from that position on by one: for CO_VETTORI, position 18
        // puts prg_net after des_campo_libero6 and pushes sig_iscr_auto from 18 to 19.
        select.insert(select.begin() + m.prgNetAt, "prg_net");
        const std::string expected = defaultSelect(m.table, select);
        const std::string sql = getProperty(obj, "SQLDefault").asString();
        EXPECT_EQ(sql, expected);
        // A list of n columns gives n + 1 selected ones with prg_net, hence n separating commas:
        // 12 for the 12 listed columns of CO_SEDI_AGE. The count relies on no comma appearing
        // elsewhere in the statement. It does not go through defaultSelect, so it holds the object
        // to the right number of columns independently of that helper. The cast makes both sides
        // of the comparison signed.
        EXPECT_EQ(std::count(sql.begin(), sql.end(), ','), static_cast<long>(columns.size()));
    }
}

// Writes two statements out in full, so that they are checked without defaultSelect: a mistake
// made alike in the helper and in the table objects would pass the test above but not this one.
// Both members have prg_net last, after 12 and after 5 listed columns.
TEST_F(TableMetadata, DefaultSelectsOfTwoMembersToTheCharacter) {
    Variant agents(CreateObject("ORVBGAnag.clsBtCO_SEDI_AGE"));
    // The text ends in a blank after the table name, and that blank matters to callers: the sites
    // tests append ORDER BY straight to such a SELECT, and without it the table name and the
    // keyword would run together as CA_SEDIORDER.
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

// The interface name is matched by case and by length, unlike the ProgID, which the sites tests
// also give in other letter cases. A refused name is expected to answer Nothing and not to raise,
// since an exception out of call would fail the test.
TEST_F(TableMetadata, RitornaInterfacciaAnswersOnlyTheExactName) {
    Variant obj(CreateObject("ORVBGAnag.clsBtCO_VETTORI"));
    struct Case {
        const char* name;
        bool object;
    } cases[] = {{"IBusinessObject", true}, {"ibusinessobject", false}, {"IBusinessObject ", false}, {"", false}};
    // The three refused names each differ in one way: lower case throughout, one blank at the end,
    // and nothing at all. The trailing blank catches a comparison that trims.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Variant> args{Variant(c.name)};
        Variant r = call(obj, "RitornaInterfaccia", args);
        EXPECT_EQ(!r.isNothing(), c.object);
        if (c.object) {
            std::vector<Variant> none;
            // Asks the returned object for its table, so that an object of some other table does
            // not pass for the right answer.
            EXPECT_EQ(call(r, "NomeTabella", none).asString(), "CO_VETTORI");
        }
    }
}

}  // namespace
}  // namespace orv::test
