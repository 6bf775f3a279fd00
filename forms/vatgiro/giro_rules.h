// The period and registration-date rules of the VAT giro posting form as plain
// functions of their inputs: today's default periods, the quarter codes of a
// settlement period, and the registration date of the giro entries (end of
// the settlement period, or the 16th of the month the payment falls due).
// The form feeds them its control values; the clock is a parameter so that
// the defaults can be checked for any day.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orv::vatgiro {

using Date = std::chrono::year_month_day;
using Clock = std::function<Date()>;

// Today's date from the system clock.
Date today();

// The start month and its year, the start quarter and its year that a form opened on `d` proposes:
// the month before (December of last year in January) and the last completed quarter.
struct PeriodiDefault {
    std::string mese, annoMese, trimestre, annoTrimestre;
};
PeriodiDefault periodiDefault(Date d);
std::string TrimestreDefault(Date d);
// Last year when `d` falls in the first quarter and the quarter combo holds "4" or "13".
std::string AnnoTrimestreDefault(Date d, const std::string& trimestre);

std::string MeseScadenzaTrimestre(const std::string& trimestre);
std::string UltimoMeseTrimestre(const std::string& periodo);
std::string MeseSuccessivo(const std::string& mese);

// The last day of `mese` of `anno`; nothing for a month outside 1 to 12.
std::optional<Date> fineMese(int anno, int mese);
// The 16th on which the payment of `periodo` falls due; nothing for another periodicity
// or a period or year that is not a number.
std::optional<Date> DataRegistrazioneEntro16(const std::string& periodicita, const std::string& periodo,
                                             const std::string& annoFineMese, const std::string& annoFineTrim);

// What the registration date depends on: which ranges are in use, their codes and end years, the two flags.
struct StatoRegistrazione {
    std::string periodicita;
    bool mensile = false, trimestrale = false;  // the range's two combos are enabled
    std::string meseIni, meseFin, annoFineMese, trimIni, trimFin, annoFineTrim;
    bool fineLiquidazione = false, entro16 = false;
};
struct DataRegistrazione {
    bool editabile = false;
    std::optional<Date> data;  // nothing: the zero date, shown empty
};
DataRegistrazione CalcolaDataRegistrazione(const StatoRegistrazione& s);

// The quarter of a quarterly settlement period ("3" or "03" gives "1", ... "12" "4", "13" "13"); nothing otherwise.
std::optional<std::string> trimestreDiLiquidazione(const std::string& periodo);
// The quarter of the settlement's "Periodo": "13" stays "13", a multiple of three gives its quarter;
// nothing for an empty or non-numeric value or one that is no quarter end, which leaves the quarters as they are.
std::optional<std::string> trimestreDaPeriodo(const std::string& periodo);

// A year, a month or a period code as a whole number; nothing when it is not one.
std::optional<int> wholeNumber(const std::string& s);

// "dd/mm/yyyy" of a date, "" for none (the date field's text).
std::string dateText(const std::optional<Date>& d);

}  // namespace orv::vatgiro
