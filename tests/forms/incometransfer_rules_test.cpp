// The income-transfer form's rules over its control state: the tax-period
// minimum by declarations, the intra-year year checks, the year-dependent
// simulations, captions and CU options, the declaration boxes and what
// follows them, the option lists (the presentation mode carried over by its
// code), and the accounting area and activity by caller kind.
#include <gtest/gtest.h>

#include "forms/incometransfer/tf_rules.h"

namespace orv::incometransfer {
namespace {

// The third field is the same filler in every entry, so no test can tell entries apart by it.
std::vector<Voce> voci(std::initializer_list<std::pair<const char*, const char*>> l) {
    std::vector<Voce> v;
    for (auto& [c, t] : l) v.push_back({c, t, "x"});
    return v;
}

// Builds a state in which no rule has run yet: the year and the ticks are only stored. Each test
// must call the rule it checks. The full lists go into servizio; the rules fill the lista of each
// combo from them, which is why the two can differ in length. Three of the lists, and the copy for
// IndDatiTrasfPaghe, start with an entry whose code is empty.
Stato stato(int anno, std::initializer_list<const char*> spuntati = {}) {
    Stato s = statoIniziale();
    s.servizio["ind_mod_presiva"] = voci({{"1", "Modo 1"}, {"2", "Modo 2"}, {"3", "Modo 3"}, {"4", "Modo 4"},
                                          {"5", "Modo 5"}, {"6", "Modo 6"}, {"7", "Modo 7"}});
    s.servizio["ind_recup"] = voci({{"", "-"}, {"T", "Totale"}, {"P", "Parziale"}});
    s.servizio["ind_tipomod770"] = voci({{"", "-"}, {"S", "Semplificato"}, {"O", "Ordinario"}});
    s.servizio["IndDatiTrasfContab"] = voci({{"", "-"}, {"0", "Mantieni"}, {"1", "Cancella"}});
    s.servizio["IndDatiTrasfPaghe"] = s.servizio["IndDatiTrasfContab"];
    s.imposta("periodo_anno", std::to_string(anno));
    for (const char* k : spuntati) s.imposta(k, "1");
    return s;
}

Messaggio valoreNonAmmesso(std::string t) { return {msgValoreNonAmmesso, std::move(t), ""}; }

TEST(IncomeTransferRules, TaxPeriodMinimumFollowsTheTickedDeclarations) {
    struct Caso {
        std::initializer_list<const char*> spuntati;
        int anno;
        bool valido;
        const char* testo;
    };
    // The limits are probed at the last refused and the first accepted year. The minimum is 2003,
    // raised to 2004 by flg_iva and to 2014 by flg_cu, alone or together with flg_iva. With
    // flg_ritenute beside it, flg_cu does not raise it: 2003 passes.
    const Caso casi[] = {
        {{}, 2002, false, "Anno inferiore al 2003: valore non ammesso"},
        {{}, 2003, true, ""},
        {{"flg_param"}, 2002, false, "Anno inferiore al 2003: valore non ammesso"},
        {{"flg_param"}, 2003, true, ""},
        {{"flg_iva"}, 2003, false, "Anno inferiore al 2004: valore non ammesso"},
        {{"flg_iva"}, 2004, true, ""},
        {{"flg_iva", "flg_cu"}, 2013, false, "Anno inferiore al 2014: valore non ammesso"},
        {{"flg_iva", "flg_cu"}, 2014, true, ""},
        {{"flg_ritenute", "flg_cu"}, 2003, true, ""},
        {{"flg_cu"}, 2013, false, "Anno inferiore al 2014: valore non ammesso"},
    };
    for (const Caso& c : casi) {
        Stato s = stato(c.anno, c.spuntati);
        SCOPED_TRACE(std::to_string(c.anno) + " " + c.testo);
        EXPECT_EQ(ControllaPeriodo(s), c.valido);
        if (c.valido)
            EXPECT_TRUE(s.messaggi.empty());
        else
            EXPECT_EQ(s.messaggi, std::vector{valoreNonAmmesso(c.testo)});
        // A refused period stays in the box as typed; the rule only reports it.
        EXPECT_EQ(s.testo("periodo_anno"), std::to_string(c.anno));
    }
}

TEST(IncomeTransferRules, IntraYearYearChecks) {
    const std::string elabNo = "L'anno di elaborazione indicato non è ammesso";
    const std::string collegNo =
        "L'anno collegamenti non è coerente con il periodo di imposta e/o l'anno di elaborazione infrannuale";
    struct Caso {
        const char* elab;
        bool valido;
        const char* elabDopo;
        std::vector<Messaggio> messaggi;
    };
    // With period 2015, the processing year may be 2016 or 2017, or empty. The two refusals
    // differ: 2015 is not after the period, so the box is emptied and a message with two names is
    // given; 2018 is too far ahead and stays in the box under a different message.
    const std::vector<Caso> casi = {
        {"2015", false, "", {{msgAnnoNonSuccessivo, "Anno di elaborazione", "Periodo di imposta"}}},
        {"2016", true, "2016", {}},
        {"2017", true, "2017", {}},
        {"2018", false, "2018", {valoreNonAmmesso(elabNo)}},
        {"", true, "", {}},
    };
    for (const Caso& c : casi) {
        Stato s = stato(2015);
        s.imposta("elab_anno", c.elab);
        SCOPED_TRACE(c.elab);
        EXPECT_EQ(ControllaAnnoElaborazione(s), c.valido);
        EXPECT_EQ(s.testo("elab_anno"), c.elabDopo);
        EXPECT_EQ(s.messaggi, c.messaggi);
    }

    Stato s = stato(2015);
    s.imposta("colleg_anno", "1990");
    EXPECT_TRUE(ControllaAnnoCollegamenti(s)) << "no check without the intra-year box";
    s.imposta("flg_elabinfr", "1");
    // An empty processing year passes its own check, so only the message on the links year appears
    // here.
    s.imposta("colleg_anno", "2016");
    EXPECT_FALSE(ControllaAnnoCollegamenti(s)) << "links year with no processing year";
    EXPECT_EQ(s.messaggi, std::vector{valoreNonAmmesso(collegNo)});
    s.messaggi.clear();
    // The links check also looks at the processing year and reports it first, then its own
    // failure. For 2015 the text is the general one, not the message that
    // ControllaAnnoElaborazione gives for the same year.
    s.imposta("elab_anno", "2015");
    EXPECT_FALSE(ControllaAnnoCollegamenti(s));
    EXPECT_EQ(s.messaggi, (std::vector{valoreNonAmmesso(elabNo), valoreNonAmmesso(collegNo)}));
    s.messaggi.clear();
    s.imposta("elab_anno", "2017");
    // With period 2015 and processing year 2017, the links year may be either of them or the year
    // between. Messages add up over the loop, so the single check after it covers all three.
    for (const char* colleg : {"2015", "2016", "2017"}) {
        s.imposta("colleg_anno", colleg);
        EXPECT_TRUE(ControllaAnnoCollegamenti(s)) << colleg;
    }
    EXPECT_TRUE(s.messaggi.empty());

    // The intra-year box is still ticked from above, which is the case in which an empty grouping
    // is refused.
    s.imposta("raggr_infr", "");
    EXPECT_FALSE(ControllaRaggruppamento(s));
    EXPECT_EQ(s.messaggi.back(),
              valoreNonAmmesso("Assente raggruppamento e valorizzata elaborazione infrannuale Studi Settore"));
    s.imposta("raggr_infr", "099");
    EXPECT_TRUE(ControllaRaggruppamento(s));
}

TEST(IncomeTransferRules, YearDependentAvailabilityOnAPeriodChange) {
    struct Caso {
        const char* simulazione;
        const char* dichiarazione;
        int soglia;
    };
    // Each simulation depends on a declaration box and on a first year. flg_sim_stsett is listed
    // twice because either flg_studsett or flg_param is enough to enable it.
    const Caso casi[] = {{"flg_sim_imp", "flg_calc_imp", 2006}, {"flg_sim_iva", "flg_iva", 2011},
                         {"flg_sim_unisc", "flg_unicosc", 2011}, {"flg_sim_unienc", "flg_unicoenc", 2011},
                         {"flg_sim_unipf", "flg_unicopf", 2011}, {"flg_sim_unisp", "flg_unicosp", 2011},
                         {"flg_sim_stsett", "flg_studsett", 2011}, {"flg_sim_stsett", "flg_param", 2011}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.simulazione + std::string(" ") + c.dichiarazione);
        // Four combinations per row: the year before the limit and the limit itself, with the
        // declaration unticked and ticked. For flg_sim_iva, only 2011 with flg_iva ticked leaves
        // the simulation available.
        for (int anno : {c.soglia - 1, c.soglia})
            for (bool spuntata : {false, true}) {
                Stato s = stato(anno);
                if (spuntata) s.imposta(c.dichiarazione, "1");
                // Ticked beforehand, so that a 0 afterwards proves that disabling the simulation
                // also clears it.
                s.imposta(c.simulazione, "1");
                PeriodoModificato(s);
                const bool atteso = spuntata && anno >= c.soglia;
                EXPECT_EQ(s[c.simulazione].abilitato, atteso) << anno << spuntata;
                EXPECT_EQ(s.testo(c.simulazione), atteso ? "1" : "0") << anno << spuntata;
            }
    }

    Stato z = stato(2015);
    // For caller kind Z the simulation is forced on and locked. No declaration is ticked and 2005
    // lies below the limit of 2011, yet the result is the same in both years.
    z.tipoChiamante = "Z";
    for (int anno : {2005, 2015}) {
        z.imposta("periodo_anno", std::to_string(anno));
        PeriodoModificato(z);
        EXPECT_EQ(z.testo("flg_sim_stsett"), "1");
        EXPECT_FALSE(z["flg_sim_stsett"].abilitato);
    }

    // Below 2005 the two boxes are locked but the tick survives, unlike the simulations above,
    // which are cleared. Code that reads the tick must not take it as proof that the box is
    // available.
    Stato enc = stato(2004, {"flg_unicoenc"});
    PeriodoModificato(enc);
    EXPECT_FALSE(enc["flg_unicoenc"].abilitato);
    EXPECT_FALSE(enc["flg_irapenc"].abilitato);
    EXPECT_EQ(enc.testo("flg_unicoenc"), "1");
    enc.imposta("periodo_anno", "2005");
    PeriodoModificato(enc);
    EXPECT_TRUE(enc["flg_unicoenc"].abilitato);
    EXPECT_TRUE(enc["flg_irapenc"].abilitato);

    // The captions change with period 2008, and the same state is moved from 2007 to 2008 to show
    // that the change of period rewrites them.
    Stato irap = stato(2007);
    PeriodoModificato(irap);
    EXPECT_EQ(irap.testo("lblcod_rigo_iq_unienc"), "Irap Unico ENC");
    irap.imposta("periodo_anno", "2008");
    PeriodoModificato(irap);
    EXPECT_EQ(irap.testo("lblcod_rigo_iq_unisc"), "Irap sogg. ad Unico SC");
    EXPECT_EQ(irap.testo("lblcod_rigo_iq_unienc"), "Irap sogg. ad Unico ENC");
    EXPECT_EQ(irap.testo("lblcod_rigo_iq_unipf"), "Irap sogg. ad Unico PF");
    EXPECT_EQ(irap.testo("lblcod_rigo_iq_unisp"), "Irap sogg. ad Unico SP");
}

TEST(IncomeTransferRules, CertificazioneUnicaAtStartAndItsInpsOption) {
    // AvvioCU reads the period at the moment it is called, so the year has to be set first. At
    // 2013 it unticks and locks the box.
    Stato s = stato(2013, {"flg_cu"});
    AvvioCU(s);
    EXPECT_EQ(s.testo("flg_cu"), "0");
    EXPECT_FALSE(s["flg_cu"].abilitato);
    s.imposta("periodo_anno", "2016");
    PeriodoModificato(s);
    EXPECT_FALSE(s["flg_cu"].abilitato) << "the period change does not re-apply the start rule";

    // The box and its option start in different years: 2014 gives flg_cu alone, 2015 also
    // flg_cu_inps. In 2014 the option's tick, set by hand here, is removed by the rule.
    for (int anno : {2014, 2015}) {
        Stato t = stato(anno);
        AvvioCU(t);
        EXPECT_TRUE(t["flg_cu"].abilitato);
        t.imposta("flg_cu", "1");
        t.imposta("flg_cu_inps", "1");
        DichiarazioneModificata(t, "flg_cu");
        EXPECT_EQ(t["flg_cu_inps"].abilitato, anno >= 2015);
        EXPECT_EQ(t.testo("flg_cu_inps"), anno >= 2015 ? "1" : "0");
    }
}

TEST(IncomeTransferRules, DeclarationsAndTheTaxComputationExcludeEachOther) {
    Stato s = stato(2015, {"flg_cu"});
    AbilitaCalcoloImposte(s);
    EXPECT_TRUE(s["flg_calc_imp"].abilitato) << "the CU does not count";

    // Both sides are ticked by hand, a conflict that the rule has to settle in favour of the box
    // reported as changed.
    s.imposta("flg_calc_imp", "1");
    s.imposta("flg_irapsc", "1");
    DichiarazioneModificata(s, "flg_irapsc");
    EXPECT_FALSE(s["flg_calc_imp"].abilitato);
    EXPECT_EQ(s.testo("flg_calc_imp"), "0");
    // Unticking the declaration makes the computation available again but does not bring back its
    // tick.
    s.imposta("flg_irapsc", "0");
    DichiarazioneModificata(s, "flg_irapsc");
    EXPECT_TRUE(s["flg_calc_imp"].abilitato);
    EXPECT_EQ(s.testo("flg_calc_imp"), "0");

    // The opposite direction: reporting flg_calc_imp clears and locks every entry of
    // dichiarazioni. Its simulation becomes available because 2015 is past the 2006 limit.
    for (const auto& k : dichiarazioni) s.imposta(k, "1");
    s.imposta("flg_calc_imp", "1");
    DichiarazioneModificata(s, "flg_calc_imp");
    for (const auto& k : dichiarazioni) {
        EXPECT_EQ(s.testo(k), "0") << k;
        EXPECT_FALSE(s[k].abilitato) << k;
    }
    EXPECT_TRUE(s["flg_sim_imp"].abilitato);
    s.imposta("flg_calc_imp", "0");
    DichiarazioneModificata(s, "flg_calc_imp");
    for (const auto& k : dichiarazioni) EXPECT_TRUE(s[k].abilitato) << k;

    Stato sc = stato(2015, {"flg_unicosc", "flg_irapsc"});
    sc.imposta("flg_unicosc", "0");
    DichiarazioneModificata(sc, "flg_unicosc");
    EXPECT_EQ(sc.testo("flg_irapsc"), "1") << "the Irap box does not follow its Unico box";
}

TEST(IncomeTransferRules, OnlyTheVatReturnChosen) {
    struct Caso {
        std::initializer_list<const char*> spuntati;
        bool soloIva;
    };
    // flg_param and flg_cu do not count against a VAT-only choice, while flg_studsett,
    // flg_ritenute and flg_irappf do. Without flg_iva the answer is false, even with nothing
    // ticked.
    const Caso casi[] = {{{"flg_iva"}, true},          {{"flg_iva", "flg_param"}, true},
                         {{"flg_iva", "flg_cu"}, true}, {{"flg_iva", "flg_studsett"}, false},
                         {{"flg_iva", "flg_ritenute"}, false}, {{"flg_iva", "flg_irappf"}, false},
                         {{"flg_param"}, false},        {{}, false}};
    for (const Caso& c : casi) {
        const Stato s = stato(2015, c.spuntati);
        EXPECT_EQ(SoloIvaSelezionata(s), c.soloIva) << c.spuntati.size();
    }
}

TEST(IncomeTransferRules, VatBoxAndIntraYearProcessing) {
    Stato s = stato(2015, {"flg_iva"});
    // Brings the controls into line with the ticked VAT box first, so that the later changes start
    // from a settled state.
    PeriodoModificato(s);
    s.combo["ind_mod_presiva"].valore = "2";
    s.imposta("flg_cent", "1");
    s.imposta("flg_iva", "0");
    DichiarazioneModificata(s, "flg_iva");
    // The choice is removed altogether, not set to an empty code; the combo's value is optional
    // and the two are different.
    EXPECT_FALSE(s.combo["ind_mod_presiva"].valore);
    EXPECT_FALSE(s.combo["ind_mod_presiva"].abilitato);
    EXPECT_EQ(s.testo("flg_cent"), "0");
    EXPECT_FALSE(s["flg_cent"].abilitato);
    // Ticking the box again selects mode 4, the default, and not the 2 chosen before.
    s.imposta("flg_iva", "1");
    DichiarazioneModificata(s, "flg_iva");
    EXPECT_EQ(s.combo["ind_mod_presiva"].valore, "4");
    EXPECT_TRUE(s["flg_cent"].abilitato);
    EXPECT_TRUE(s["flg_sim_iva"].abilitato);

    // Parametri ticked alone, then unticked: the years stay; with Studi di settore they are emptied.
    for (const char* box : {"flg_param", "flg_studsett"}) {
        Stato t = stato(2015, {box});
        DichiarazioneModificata(t, box);
        EXPECT_TRUE(t["flg_elabinfr"].abilitato);
        // Setting the value alone triggers nothing. The report that follows is what fills the
        // grouping with 099.
        t.imposta("flg_elabinfr", "1");
        DichiarazioneModificata(t, "flg_elabinfr");
        EXPECT_EQ(t.testo("raggr_infr"), "099");
        t.imposta("elab_anno", "2016");
        t.imposta("colleg_anno", "2015");
        // Unticking the declaration also unticks and locks the intra-year box, and locks the
        // processing year. The year text is kept for flg_param (2016) and emptied for
        // flg_studsett, so a locked year box may still hold a value.
        t.imposta(box, "0");
        DichiarazioneModificata(t, box);
        EXPECT_EQ(t.testo("flg_elabinfr"), "0") << box;
        EXPECT_FALSE(t["flg_elabinfr"].abilitato) << box;
        EXPECT_FALSE(t["elab_anno"].abilitato) << box;
        const std::string atteso = std::string(box) == "flg_param" ? "2016" : "";
        EXPECT_EQ(t.testo("elab_anno"), atteso) << box;
        EXPECT_EQ(t.testo("raggr_infr"), "099") << "the grouping is left alone";
        // The box already holds 0, but only reporting it as changed runs the clean-up that empties
        // the grouping and the links year.
        t.imposta("flg_elabinfr", "0");
        DichiarazioneModificata(t, "flg_elabinfr");
        EXPECT_EQ(t.testo("raggr_infr"), "");
        EXPECT_EQ(t.testo("colleg_anno"), "");
    }
}

TEST(IncomeTransferRules, OptionListsOfThe770) {
    struct Caso {
        int anno;
        bool ritenute;
        bool recupAbilitato;
        std::optional<std::string> recup;
        size_t recupVoci;
        bool tipoAbilitato;
        std::optional<std::string> tipo;
        size_t tipoVoci;
        bool datiAbilitati;
        std::optional<std::string> dati;
        size_t datiVoci;
    };
    // Three limits show in the table: ind_recup is locked from 2014 but keeps T, ind_tipomod770
    // loses its value from 2016, and the two IndDatiTrasf lists become available from 2012. A size
    // of 2 means the blank entry was dropped, 3 is the complete service list. Without
    // flg_ritenute, ind_recup has no entries at all while the others keep all three.
    const Caso casi[] = {
        {2011, true, true, "T", 2, true, "S", 2, false, std::nullopt, 3},
        {2012, true, true, "T", 2, true, "S", 2, true, "0", 2},
        {2013, true, true, "T", 2, true, "S", 2, true, "0", 2},
        {2014, true, false, "T", 2, true, "S", 2, true, "0", 2},
        {2015, true, false, "T", 2, true, "S", 2, true, "0", 2},
        {2016, true, false, "T", 2, false, std::nullopt, 3, true, "0", 2},
        {2016, false, false, std::nullopt, 0, false, std::nullopt, 3, false, std::nullopt, 3},
    };
    for (const Caso& c : casi) {
        Stato s = stato(c.anno);
        if (c.ritenute) s.imposta("flg_ritenute", "1");
        DichiarazioneModificata(s, "flg_ritenute");
        SCOPED_TRACE(std::to_string(c.anno) + (c.ritenute ? " 770" : ""));
        EXPECT_EQ(s.combo["ind_recup"].abilitato, c.recupAbilitato);
        EXPECT_EQ(s.combo["ind_recup"].valore, c.recup);
        EXPECT_EQ(s.combo["ind_recup"].lista.size(), c.recupVoci);
        EXPECT_EQ(s.combo["ind_tipomod770"].abilitato, c.tipoAbilitato);
        EXPECT_EQ(s.combo["ind_tipomod770"].valore, c.tipo);
        EXPECT_EQ(s.combo["ind_tipomod770"].lista.size(), c.tipoVoci);
        for (const char* k : {"IndDatiTrasfContab", "IndDatiTrasfPaghe"}) {
            EXPECT_EQ(s.combo[k].abilitato, c.datiAbilitati) << k;
            EXPECT_EQ(s.combo[k].valore, c.dati) << k;
            EXPECT_EQ(s.combo[k].lista.size(), c.datiVoci) << k;
        }
    }
}

TEST(IncomeTransferRules, PresentationModeListByPeriodAndChoiceCarriedOverByCode) {
    struct Caso {
        int anno;
        std::vector<std::string> lista;
    };
    // The service list holds seven plain texts; the period decides which are offered. In 2003 all
    // seven are there, in 2004 the seventh is gone, and in 2006 the fourth as well. The sixth
    // entry gets its text from the rule, and that text differs between 2003 and 2004.
    const Caso casi[] = {
        {2003, {"Modo 1", "Modo 2", "Modo 3", "Modo 4", "Modo 5", "Soggetto che invia con Internet", "Modo 7"}},
        {2004, {"Modo 1", "Modo 2", "Modo 3", "Modo 4", "Modo 5", "Soggetto che invia le proprie dich."}},
        {2006, {"Modo 1", "Modo 2", "Modo 3", "Modo 5", "Soggetto che invia le proprie dich."}},
    };
    for (const Caso& c : casi) {
        Stato s = stato(c.anno);
        CaricaModalitaPresentazione(s);
        EXPECT_EQ(s.combo["ind_mod_presiva"].lista, c.lista) << c.anno;
    }

    struct Cambio {
        int da, a;
        const char* scelta;
        std::optional<std::string> dopo;
    };
    // A choice survives only if its text is still in the new list, but what is kept is the code.
    // Code 6 survives from 2005 to 2006, where its text is unchanged, and is lost from 2003 to
    // 2004, where it is not. Taking the code from the list position would turn 5 into 4 in the
    // first row.
    const Cambio cambi[] = {
        {2005, 2006, "5", "5"},  // found at index 3 from 2006: still the fifth entry, not the fourth
        {2005, 2006, "6", "6"},
        {2005, 2006, "4", std::nullopt},  // the fourth entry is no longer listed
        {2003, 2004, "6", std::nullopt},  // its text changed
        {2004, 2005, "2", "2"},
        {2004, 2005, "", std::nullopt},
    };
    for (const Cambio& c : cambi) {
        Stato s = stato(c.da);
        // The list is loaded for the old period first, because the choice has to belong to a list
        // before the second load can carry it over.
        CaricaModalitaPresentazione(s);
        s.combo["ind_mod_presiva"].valore = c.scelta;
        s.imposta("periodo_anno", std::to_string(c.a));
        CaricaModalitaPresentazione(s);
        EXPECT_EQ(s.combo["ind_mod_presiva"].valore, c.dopo) << c.da << "->" << c.a << " " << c.scelta;
    }
}

TEST(IncomeTransferRules, AccountingAreaAndActivityByCallerKind) {
    // Stands in for the code lookup. The text repeats the field name, so a description shows which
    // field was decoded; 99 plays the unknown code.
    auto decodifica = [](const std::string& campo, const std::string& codice) -> std::optional<std::string> {
        if (codice == "99") return std::nullopt;
        return campo + " " + codice;
    };
    Stato z = stato(2015);
    z.tipoChiamante = "Z";
    z.decodifica = decodifica;
    z.moduliAttivi = {"MULTCONT", "COGEEX"};
    z.parametriOggetto = {{"CodAttivita", "01"}, {"CodArea", "02"}};
    // The VAT box is ticked but never reported as changed. For caller kind Z, the change of
    // flg_studsett alone clears and locks it, then fills activity and area from parametriOggetto
    // and decodes both descriptions.
    z.imposta("flg_iva", "1");
    z.imposta("flg_studsett", "1");
    DichiarazioneModificata(z, "flg_studsett");
    EXPECT_EQ(z.testo("flg_iva"), "0");
    EXPECT_FALSE(z["flg_iva"].abilitato);
    EXPECT_TRUE(z["flg_studsett"].abilitato);
    EXPECT_EQ(z.testo("cod_attivita"), "01");
    EXPECT_EQ(z.testo("des_attivita"), "cod_attivita 01");
    EXPECT_EQ(z.testo("des_area"), "cod_area 02");
    EXPECT_TRUE(z["cod_area"].abilitato);

    // Only the parameter changes here. The box already holds 01, so the new 03 must not reach it.
    z.parametriOggetto["CodAttivita"] = "03";
    ImpostaAreaAttivita(z);
    EXPECT_EQ(z.testo("cod_attivita"), "01") << "a filled box is not overwritten";

    // Unticking the declaration empties codes and descriptions alike, so the next tick finds empty
    // boxes and can fill them again.
    z.imposta("flg_studsett", "0");
    DichiarazioneModificata(z, "flg_studsett");
    for (const char* k : {"cod_attivita", "des_attivita", "cod_area", "des_area"}) EXPECT_EQ(z.testo(k), "") << k;
    EXPECT_FALSE(z["cod_attivita"].abilitato);

    Stato senza = stato(2015, {"flg_param"});
    senza.tipoChiamante = "Z";
    senza.decodifica = decodifica;
    // MULTCONT is left out: with COGEEX alone the area is shown and the activity hidden. The
    // hidden activity must stay empty although CodAttivita is supplied.
    senza.moduliAttivi = {"COGEEX"};
    senza.parametriOggetto = {{"CodAttivita", "01"}};
    // Locked by hand, so that finding it still locked proves the rules left it alone when no
    // CodArea is given.
    senza["cod_area"].abilitato = false;
    AreaAttivitaPerModuli(senza);
    ImpostaAreaAttivita(senza);
    EXPECT_FALSE(senza["cod_attivita"].visibile);
    EXPECT_EQ(senza.testo("cod_attivita"), "") << "without its module the activity is not filled";
    EXPECT_TRUE(senza["cod_area"].visibile);
    EXPECT_FALSE(senza["cod_area"].abilitato) << "without \"CodArea\" the area keeps its state";

    // The caller kind is not set to Z here. The area and its label are then hidden and a code
    // already in the box is removed, while the declaration tick stays.
    Stato altro = stato(2015, {"flg_studsett"});
    altro.decodifica = decodifica;
    altro.imposta("cod_area", "02");
    ImpostaAreaAttivita(altro);
    EXPECT_FALSE(altro["cod_area"].visibile);
    EXPECT_FALSE(altro["lblcod_area"].visibile);
    EXPECT_EQ(altro.testo("cod_area"), "");
    EXPECT_EQ(altro.testo("flg_studsett"), "1");

    // An unknown code is reported and left in the box for correction, with an empty description.
    // An empty code counts as valid, so the last call returns true.
    altro.imposta("cod_area", "99");
    EXPECT_FALSE(DecodificaAreaAttivita(altro, "cod_area"));
    EXPECT_EQ(altro.messaggi, (std::vector<Messaggio>{{msgCodiceInesistente, "Codice Area contabile", ""}}));
    EXPECT_EQ(altro.testo("cod_area"), "99");
    EXPECT_EQ(altro.testo("des_area"), "");
    altro.imposta("cod_area", "");
    EXPECT_TRUE(DecodificaAreaAttivita(altro, "cod_area"));
}

}  // namespace
}  // namespace orv::incometransfer
