// The VAT giro form's period and registration-date rules for any day and
// any combination of ranges and flags: today's default periods, the
// registration date at the end of the settlement period or on the 16th of
// the month the payment falls due, and the quarter of a settlement period.
#include <gtest/gtest.h>

#include "forms/vatgiro/giro_rules.h"

namespace orv::vatgiro {
namespace {

using namespace std::chrono;

// Arguments run year, month, day, the reverse of the day/month/year text that the date
// expectations below compare with.
Date d(int y, unsigned m, unsigned g) { return Date{year(y), month(m), day(g)}; }

TEST(VatGiroRules, TodaysDefaultPeriodsFollowTheClock) {
    struct Case {
        Date oggi;
        const char *mese, *annoMese, *trimestre, *annoTrimestre;
    };
    // Expects the last completed month and the last completed quarter, each with its own year. On
    // 15/03/2017 that is month 02 of 2017 but quarter 4 of 2016, since the first quarter is still
    // running. A period counts from the day after it ends: 01/04/2017 already gives quarter 1,
    // while 31/12/2017 still gives month 11 and quarter 3.
    const Case cases[] = {
        {d(2017, 3, 15), "02", "2017", "4", "2016"},
        {d(2018, 1, 10), "12", "2017", "4", "2017"},
        {d(2017, 10, 20), "09", "2017", "3", "2017"},
        {d(2017, 4, 1), "03", "2017", "1", "2017"},
        {d(2017, 12, 31), "11", "2017", "3", "2017"},
        {d(2017, 7, 1), "06", "2017", "2", "2017"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dateText(c.oggi));
        // Captures c by reference, which holds because the clock is called within the same
        // iteration.
        Clock clock = [&] { return c.oggi; };
        const PeriodiDefault p = periodiDefault(clock());
        EXPECT_EQ(p.mese, c.mese);
        EXPECT_EQ(p.annoMese, c.annoMese);
        EXPECT_EQ(p.trimestre, c.trimestre);
        EXPECT_EQ(p.annoTrimestre, c.annoTrimestre);
    }
    // The quarter's year reads the quarter the combo holds: "13" counts as the fourth.
    EXPECT_EQ(AnnoTrimestreDefault(d(2018, 2, 1), "13"), "2017");
    // Only a fourth quarter moves the year back: in February 2018 quarter 3 keeps 2018, although
    // that quarter has not ended yet.
    EXPECT_EQ(AnnoTrimestreDefault(d(2018, 2, 1), "3"), "2018");
}

TEST(VatGiroRules, TheRegistrationDateFollowsTheRangesAndTheFlags) {
    // The two expectations are independent: an empty date comes both with an editable field and
    // with a locked one.
    struct Case {
        const char* name;
        StatoRegistrazione s;
        bool editabile;
        const char* data;  // "" none
    };
    // Fills the monthly side only, so trimestrale and the quarter fields keep the defaults of
    // StatoRegistrazione.
    auto mesi = [](const char* per, const char* ini, const char* fin, const char* anno, bool fine, bool entro) {
        StatoRegistrazione s;
        s.periodicita = per;
        s.mensile = true;
        s.meseIni = ini;
        s.meseFin = fin;
        s.annoFineMese = anno;
        s.fineLiquidazione = fine;
        s.entro16 = entro;
        return s;
    };
    // The quarterly counterpart: mensile and the month fields stay at their defaults, so a row
    // built here has one range in use.
    auto trimestri = [](const char* per, const char* ini, const char* fin, const char* anno, bool fine, bool entro) {
        StatoRegistrazione s;
        s.periodicita = per;
        s.trimestrale = true;
        s.trimIni = ini;
        s.trimFin = fin;
        s.annoFineTrim = anno;
        s.fineLiquidazione = fine;
        s.entro16 = entro;
        return s;
    };
    // Each range alone would name a single period, 02/2017 and quarter 4 of 2016. Having both in
    // use is what leaves the date empty.
    StatoRegistrazione tutti = mesi("", "02", "02", "2017", false, false);
    tutti.trimestrale = true;
    tutti.trimIni = tutti.trimFin = "4";
    tutti.annoFineTrim = "2016";
    // Copied before the flag is set, so tutti keeps both flags off and the two rows differ in
    // entro16 alone.
    StatoRegistrazione tuttiFlag = tutti;
    tuttiFlag.entro16 = true;
    // The field is editable exactly in the rows with neither flag set. A flag locks it even when
    // no date can be worked out: several periods, both ranges, an unreadable year or an unknown
    // periodicity. With the 16th, a month falls due in the next one (02/2017 gives 16/03/2017) and
    // quarter 2 in the second month after its end (16/08/2017). The fourth quarter depends on the
    // periodicity, January for T and February for U. Period 13 ends on 31/12 like period 12.
    const Case cases[] = {
        {"month, 16th", mesi("M", "02", "02", "2017", false, true), false, "16/03/2017"},
        {"month, end of period", mesi("M", "02", "02", "2017", true, false), false, "28/02/2017"},
        {"December, 16th", mesi("M", "12", "12", "2016", false, true), false, "16/01/2017"},
        {"period 13, 16th", mesi("M", "13", "13", "2016", false, true), false, "16/01/2017"},
        {"period 13, end of period", mesi("M", "13", "13", "2016", true, false), false, "31/12/2016"},
        {"leap February", mesi("M", "02", "02", "2016", true, false), false, "29/02/2016"},
        {"several months", mesi("M", "01", "03", "2017", true, false), false, ""},
        {"one month, no flag", mesi("M", "05", "05", "2017", false, false), true, ""},
        {"quarter 2, 16th", trimestri("T", "2", "2", "2017", false, true), false, "16/08/2017"},
        {"quarter 2, end of period", trimestri("T", "2", "2", "2017", true, false), false, "30/06/2017"},
        {"fourth quarter T", trimestri("T", "4", "4", "2016", false, true), false, "16/01/2017"},
        {"fourth quarter U", trimestri("U", "4", "4", "2016", false, true), false, "16/02/2017"},
        {"quarter 13, end of period", trimestri("T", "13", "13", "2016", true, false), false, "31/12/2016"},
        {"several quarters", trimestri("T", "1", "3", "2017", true, false), false, ""},
        {"several quarters, no flag", trimestri("T", "1", "3", "2017", false, false), true, ""},
        {"both ranges, no flag", tutti, true, ""},
        {"both ranges, a flag", tuttiFlag, false, ""},
        {"no range in use, no flag", StatoRegistrazione{}, true, ""},
        {"a year that is no number", mesi("M", "02", "02", "", true, false), false, ""},
        {"a periodicity of its own", mesi("X", "02", "02", "2017", false, true), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataRegistrazione r = CalcolaDataRegistrazione(c.s);
        EXPECT_EQ(r.editabile, c.editabile);
        // A result without a date has to come out of dateText as empty text to match the "" rows.
        EXPECT_EQ(dateText(r.data), c.data);
    }
}

TEST(VatGiroRules, TheCodeHelpersMapPeriodsAsTheSettlementNamesThem) {
    // Quarter 1 ends in March and falls due in May; quarter 3, here with a leading zero, ends in
    // September and falls due in November.
    EXPECT_EQ(MeseScadenzaTrimestre("1"), "05");
    EXPECT_EQ(MeseScadenzaTrimestre("03"), "11");
    // The fourth quarter comes back as it was passed, not turned into a month, so a caller has to
    // handle it separately.
    EXPECT_EQ(MeseScadenzaTrimestre("4"), "4");
    EXPECT_EQ(UltimoMeseTrimestre("13"), "12");
    // Text that names no quarter passes through unchanged, zero included.
    EXPECT_EQ(UltimoMeseTrimestre("07"), "07");
    EXPECT_EQ(MeseSuccessivo("09"), "10");
    // The result is padded to two digits even when the input is not.
    EXPECT_EQ(MeseSuccessivo("1"), "02");
    struct Case {
        const char* periodo;
        const char* liquidazione;  // the settlement row's period
        const char* periodoParametro;  // "Periodo": nothing for a bad one, which leaves the quarters alone
    };
    // Only a month that closes a quarter maps to one, month / 3, so 9 gives 3 and 5 gives nothing.
    // 13 stays 13 instead of joining the fourth quarter, and a leading zero makes no difference.
    const Case cases[] = {
        {"3", "1", "1"}, {"03", "1", "1"}, {"6", "2", "2"}, {"9", "3", "3"}, {"12", "4", "4"}, {"13", "13", "13"},
        {"5", "", ""},   {"", "", ""},    {"abc", "", ""}, {"0", "", ""},   {"15", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodo);
        // An absent result is folded into "", the mark the table uses for no quarter.
        EXPECT_EQ(trimestreDiLiquidazione(c.periodo).value_or(""), c.liquidazione);
        const auto p = trimestreDaPeriodo(c.periodo);
        EXPECT_EQ(p.value_or(""), c.periodoParametro);
    }
}

}  // namespace
}  // namespace orv::vatgiro
