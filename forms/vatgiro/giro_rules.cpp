/*
 * Turns dates and period codes into default periods, quarter codes and a registration date,
 * keeping no state between calls. Period codes are strings, with or without a leading zero, and
 * wholeNumber converts them where arithmetic is needed. CalcolaDataRegistrazione takes the form's
 * values, picks the range in use and sends its end period to fineMese or to
 * DataRegistrazioneEntro16. A code that cannot be turned into a date comes back as an empty
 * optional, not as an exception.
 */
#include "forms/vatgiro/giro_rules.h"

#include <charconv>
#include <cstdio>

namespace orv::vatgiro {

using namespace std::chrono;

namespace {
std::string dueCifre(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}
std::optional<Date> giorno(int anno, int mese, int g) {
    const Date d{year(anno), month(static_cast<unsigned>(mese)), day(static_cast<unsigned>(g))};
    if (!d.ok()) return std::nullopt;
    return d;
}
}  // namespace

Date today() { return Date{floor<days>(system_clock::now())}; }

// Trims blanks, then the whole rest must be digits with an optional minus: " 07 " gives 7, while
// "", "7a", "+7" and a number too big for int give nothing.
std::optional<int> wholeNumber(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    if (a == std::string::npos) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data() + a, s.data() + b + 1, v);
    if (ec != std::errc{} || p != s.data() + b + 1) return std::nullopt;
    return v;
}

std::string TrimestreDefault(Date d) {
    const unsigned m = static_cast<unsigned>(d.month());
    if (m <= 3) return "4";
    if (m <= 6) return "1";
    if (m <= 9) return "2";
    return "3";
}

// For 10 February 2024, "4" gives "2023" but "1" gives "2024".
std::string AnnoTrimestreDefault(Date d, const std::string& trimestre) {
    const int y = static_cast<int>(d.year());
    const bool primoTrimestre = static_cast<unsigned>(d.month()) <= 3;
    return std::to_string(primoTrimestre && (trimestre == "4" || trimestre == "13") ? y - 1 : y);
}

PeriodiDefault periodiDefault(Date d) {
    PeriodiDefault p;
    const int y = static_cast<int>(d.year());
    const unsigned m = static_cast<unsigned>(d.month());
    p.mese = m == 1 ? "12" : dueCifre(static_cast<int>(m) - 1);
    p.annoMese = std::to_string(m == 1 ? y - 1 : y);
    p.trimestre = TrimestreDefault(d);
    p.annoTrimestre = AnnoTrimestreDefault(d, p.trimestre);
    return p;
}

std::string MeseScadenzaTrimestre(const std::string& t) {
    if (t == "01" || t == "1") return "05";
    if (t == "02" || t == "2") return "08";
    if (t == "03" || t == "3") return "11";
    return t;
}

// A two-digit month such as "05" passes through unchanged, so CalcolaDataRegistrazione can send
// month codes and quarter codes here alike; quarter "2" becomes "6".
std::string UltimoMeseTrimestre(const std::string& p) {
    if (p == "1") return "3";
    if (p == "2") return "6";
    if (p == "3") return "9";
    if (p == "4" || p == "13") return "12";
    return p;
}

// "11" gives "12", and "12" would give "13", so DataRegistrazioneEntro16 handles December before
// it calls this.
std::string MeseSuccessivo(const std::string& mese) {
    const auto m = wholeNumber(mese);
    if (!m) return {};
    return dueCifre(*m + 1);
}

std::optional<Date> fineMese(int anno, int mese) {
    if (mese < 1 || mese > 12) return std::nullopt;
    const year_month_day_last l{year(anno), month_day_last{month(static_cast<unsigned>(mese))}};
    return Date{l};
}

std::optional<Date> DataRegistrazioneEntro16(const std::string& periodicita, const std::string& periodo,
                                             const std::string& annoFineMese, const std::string& annoFineTrim) {
    if (periodicita == "M") {
        const auto y = wholeNumber(annoFineMese);
        if (!y) return std::nullopt;
        if (periodo == "12" || periodo == "13") return giorno(*y + 1, 1, 16);
        const auto m = wholeNumber(MeseSuccessivo(periodo));
        return m ? giorno(*y, *m, 16) : std::nullopt;
    }
    if (periodicita == "T" || periodicita == "U") {
        const auto y = wholeNumber(annoFineTrim);
        if (!y) return std::nullopt;
        // Period "4" of 2024 falls due on 16 January 2025 for "T" and on 16 February 2025 for "U".
        // It must be caught here, because MeseScadenzaTrimestre would return it unchanged, as
        // month 4.
        if (periodo == "04" || periodo == "4" || periodo == "13") return giorno(*y + 1, periodicita == "T" ? 1 : 2, 16);
        const auto m = wholeNumber(MeseScadenzaTrimestre(periodo));
        return m ? giorno(*y, *m, 16) : std::nullopt;
    }
    return std::nullopt;
}

DataRegistrazione CalcolaDataRegistrazione(const StatoRegistrazione& s) {
    DataRegistrazione r;
    const bool m = s.mensile, md = m && s.meseFin != s.meseIni;
    const bool q = s.trimestrale, qd = q && s.trimFin != s.trimIni;
    const bool uno = m != q;
    // With exactly one range in use the date can be typed even across several periods; with both
    // or neither, no range may span more than one. Either flag locks it.
    r.editabile = !s.fineLiquidazione && !s.entro16 && (uno || (!md && !qd));
    if (md || qd || !uno) return r;
    const std::string& ultimo = q ? s.trimFin : s.meseFin;
    const std::string& annoFine = q ? s.annoFineTrim : s.annoFineMese;
    if (s.fineLiquidazione) {
        const auto mese = wholeNumber(UltimoMeseTrimestre(ultimo));
        const auto anno = wholeNumber(annoFine);
        if (mese && anno) r.data = fineMese(*anno, *mese);
    }
    // Runs second, so with both flags set the 16th replaces the end of the period.
    if (s.entro16) r.data = DataRegistrazioneEntro16(s.periodicita, ultimo, s.annoFineMese, s.annoFineTrim);
    return r;
}

std::optional<std::string> trimestreDiLiquidazione(const std::string& p) {
    if (p == "3" || p == "03") return "1";
    if (p == "6" || p == "06") return "2";
    if (p == "9" || p == "09") return "3";
    if (p == "12") return "4";
    if (p == "13") return "13";
    return std::nullopt;
}

std::optional<std::string> trimestreDaPeriodo(const std::string& periodo) {
    if (periodo == "13") return "13";
    const auto n = wholeNumber(periodo);
    // "06" gives 6 and so quarter "2"; "5" fails the remainder test.
    if (!n || *n < 3 || *n > 12 || *n % 3 != 0) return std::nullopt;
    return std::to_string(*n / 3);
}

std::string dateText(const std::optional<Date>& d) {
    if (!d) return {};
    char b[16];
    std::snprintf(b, sizeof b, "%02u/%02u/%04d", static_cast<unsigned>(d->day()), static_cast<unsigned>(d->month()),
                  static_cast<int>(d->year()));
    return b;
}

}  // namespace orv::vatgiro
