/*
 * Gives Variants the value rules of Visual Basic: conversions, comparison, text functions,
 * calendar arithmetic and Format. valueOf first reduces an object to its default value; numberOf,
 * CStr and CDate then turn the plain value into a number, text or date, and the other functions
 * build on these. A date travels as an OLE serial, is split into a Moment of day and seconds for
 * arithmetic, and is put together again by toDate, which checks the range. Text is UTF-8, with
 * positions counted in characters outside and in bytes inside. Parsing and writing of numbers
 * share a session locale, which a FixedForm object overrides on its own thread.
 */
#include "vb.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "dispatch.h"

namespace orv::vb {

namespace {

// ---- Values ------------------------------------------------------------------

[[noreturn]] void nullError() { throw vbError(InvalidUseOfNull); }

// The value of a Variant as conversions see it: a by-reference slot followed,
// an object replaced by its default member (DISPID 0), as VB evaluates it.
Variant valueOf(const Variant& v) {
    const Variant& x = v.deref();
    if (!x.isObject()) return x;
    auto u = x.asUnknown();
    if (!u) throw vbError(vberr::ObjectVariableNotSet);
    auto d = query<IDispatch>(u);
    if (!d) throw vbError(vberr::TypeMismatch);
    Variant r = d->invoke(kDispIdValue, InvokeKind::PropertyGet, {});
    // Only one level is followed: a default member that itself yields an object is a type
    // mismatch, not a second lookup.
    if (r.isObject()) throw vbError(vberr::TypeMismatch);
    return r;
}

// The default value of an object that declares one (DISPID 0), else nothing.
std::optional<Variant> defaultValue(const Variant& v) {
    const Variant& x = v.deref();
    if (!x.isObject()) return std::nullopt;
    auto d = query<IDispatch>(x.asUnknown());
    if (!d) return std::nullopt;
    // Unlike valueOf, this asks the class information first and calls the member only if a getter
    // is declared, so IsNull, IsEmpty and VarType do not fail merely because an object has no
    // default.
    const ClassInfo* ci = d->typeInfo();
    if (!ci || !ci->find(kDispIdValue, InvokeKind::PropertyGet)) return std::nullopt;
    return d->invoke(kDispIdValue, InvokeKind::PropertyGet, {});
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Works without copying: the result points into the caller's text and must not outlive it.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ---- Locale ------------------------------------------------------------------

std::atomic<NumberLocale> sessionNumbers{kItalian};
static_assert(std::atomic<NumberLocale>::is_always_lock_free);
// Per thread, so that one thread writing the fixed form leaves the number format of the others
// alone. Only FixedForm sets and clears it.
thread_local bool fixedForm = false;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole text that reads as a number: blanks around, a sign, digits with at
// most one decimal separator and thousands separators between the digits of
// the whole part, an exponent (E or D); or &H / &O literals.
bool parseNumber(std::string_view text, double& out, NumberLocale locale = numberLocale()) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return false;
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        uint64_t n = 0;
        auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), n, base);
        if (ec != std::errc() || p != s.data() + s.size() || n > 0xFFFFFFFFull) return false;
        // Literals of up to 4 hex digits are Integers, longer ones Longs (both signed).
        if (n <= 0xFFFF && (s.size() - 2) <= (base == 16 ? 4u : 6u)) out = static_cast<int16_t>(n);
        else out = static_cast<int32_t>(static_cast<uint32_t>(n));
        // So &HFFFF reads as -1, while &H0FFFF, with five digits, reads as 65535.
        return true;
    }
    // The number is rewritten into t in the form from_chars understands: no thousands separators,
    // '.' as decimal point and 'e' as exponent mark.
    std::string t;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') t += s[i++];
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (isDigit(c)) {
            ++digits;
            t += c;
        } else if (c == locale.decimal && !point) {
            point = true;
            t += '.';
        } else if (locale.thousands && c == locale.thousands && !point && i > 0 && isDigit(s[i - 1]) &&
                   i + 1 < s.size() && isDigit(s[i + 1])) {
            continue;  // "1.234" is 1234 where "." groups thousands
        } else {
            break;
        }
    }
    // Rejects a lone sign or decimal separator; a digit on either side of the separator is enough.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        t += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) t += s[i++];
        size_t expDigits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) t += s[i];
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    const char* b = t.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), out);
    // A well-formed number outside the range of a Double throws instead of returning false, so
    // callers that only want a yes or no, such as IsNumeric, have to catch it.
    if (ec == std::errc::result_out_of_range) throw vbError(vberr::Overflow);
    return ec == std::errc() && p == t.data() + t.size();
}

// The common route to a Double. Empty is 0, True is -1 and Null throws. Text must read as a number
// in the current locale, so date text is a mismatch although a Date yields its serial.
double numberOf(const Variant& in) {
    Variant v = valueOf(in);
    switch (v.type()) {
    case orv::VarType::Empty: return 0;
    case orv::VarType::Null: nullError();
    case orv::VarType::Boolean: return v.asBool() ? -1 : 0;
    case orv::VarType::Integer: return v.asInteger();
    case orv::VarType::Long: return v.asLong();
    case orv::VarType::Double: return v.asDouble();
    case orv::VarType::Currency: return v.asCurrency().toDouble();
    case orv::VarType::Date: return v.asDate().serial;
    case orv::VarType::String: {
        double d = 0;
        if (!parseNumber(v.asString(), d)) throw vbError(vberr::TypeMismatch);
        return d;
    }
    default: throw vbError(vberr::TypeMismatch);
    }
}

// The kinds compare treats as numbers; it handles Empty and String apart. Date belongs here,
// unlike in IsNumeric.
bool isNumberKind(orv::VarType t) {
    switch (t) {
    case orv::VarType::Boolean:
    case orv::VarType::Integer:
    case orv::VarType::Long:
    case orv::VarType::Double:
    case orv::VarType::Currency:
    case orv::VarType::Date: return true;
    default: return false;
    }
}

// Round half to even and check the range of an integer type.
template <class Int>
Int roundTo(double d) {
    // NaN passes both range comparisons below, and casting it to an integer is undefined, so it
    // has to be caught first.
    if (std::isnan(d)) throw vbError(vberr::Overflow);
    // In the default floating-point mode ties go to even: 2.5 gives 2 and 3.5 gives 4. The range
    // is tested after rounding, so 32767.4 fits an Integer and 32767.5 does not.
    double r = std::nearbyint(d);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw vbError(vberr::Overflow);
    return static_cast<Int>(r);
}

// ---- Calendar ----------------------------------------------------------------

constexpr int64_t kMinDay = -657434;  // 01/01/0100
constexpr int64_t kMaxDay = 2958465;  // 31/12/9999

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the previous year. The leap day then falls
    // at the end of the year, and one formula gives the start of each month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March. For 1 May the shifted month is 2 and (153 * 2 + 2) / 5 = 61, the 31 days
    // of March plus the 30 of April.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle of 400 years has 146097 days; 719468 is the distance from 1 March of year 0 to
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t y;
    int m, d;
};

// The inverse of daysFromCivil, using the same year from March. For 0, z becomes 719468: cycle 4,
// year 369 in it, day 306, shifted month 10, hence 1 January 1970.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// This is -25569. Added to an OLE day number it gives the count from 1970 that civilFromDays
// expects.
const int64_t kEpoch = daysFromCivil(1899, 12, 30);

// Day number (0 = 30/12/1899) of a calendar date.
int64_t dayNumber(int64_t y, int m, int d) { return daysFromCivil(y, m, d) - kEpoch; }

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, since it indexes the table: parseDay tests it first and addMonths
// derives it in that range.
int daysInMonth(int64_t y, int m) {
    static constexpr std::array<int, 12> n{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : n[m - 1];
}

// Rounds down where C++ division rounds towards zero: -1 by 12 gives -1, so the month before a
// January lands in the year before.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// An OLE date split into its day and the seconds of its time. The time is
// counted away from zero on negative serials: -1.25 is 29/12/1899 06:00.
struct Moment {
    int64_t day = 0;
    int64_t secs = 0;  // 0..86399
    // Grows with time on both sides of zero, which the raw serial does not: -1.25 becomes -64800
    // and the later -1.75 becomes -21600.
    int64_t linear() const { return day * 86400 + secs; }
};

Moment split(double serial) {
    double whole = std::trunc(serial);
    Moment m{static_cast<int64_t>(whole), std::llround(std::fabs(serial - whole) * 86400.0)};
    // Rounding to whole seconds can reach 24:00:00, as for 0.999999. That is midnight of the next
    // day, and day + 1 is the later day for negative serials too.
    if (m.secs >= 86400) {
        m.secs -= 86400;
        m.day += 1;
    }
    return m;
}

// The inverse of split, and the range gate for computed dates: a day outside the calendar throws.
// On negative days the fraction is subtracted, so day -1 with 21600 seconds becomes -1.25.
Date toDate(int64_t day, double secs) {
    if (day < kMinDay || day > kMaxDay) throw vbError(vberr::InvalidCall);
    double frac = secs / 86400.0;
    return Date{day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac};
}

// Floor division keeps the seconds within 0..86399: -3600 becomes day -1 with 82800 seconds,
// 29/12/1899 23:00.
Date fromLinear(int64_t linearSecs) { return toDate(floorDiv(linearSecs, 86400), linearSecs - floorDiv(linearSecs, 86400) * 86400); }

// 0 to 29 mean 2000 to 2029, and 30 to 99 mean 1930 to 1999. Other years, negative ones included,
// pass unchanged to the caller's range check.
int64_t windowYear(int64_t y) {
    if (y >= 0 && y <= 29) return y + 2000;
    if (y >= 30 && y <= 99) return y + 1900;
    return y;
}

// Date and time read from text; false when the text is not a date.
bool parseTime(std::string_view s, int64_t& secs) {
    int parts[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    while (n < 3) {
        size_t start = i;
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 2) v = v * 10 + (s[i++] - '0');
        if (i == start) return false;
        parts[n++] = v;
        if (i == s.size()) break;
        if (s[i] != ':' && s[i] != '.') return false;
        ++i;
        if (i == s.size()) return false;
    }
    // A single number such as "14" is no time, nor is a text that goes on after the third field.
    if (i != s.size() || n < 2) return false;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    secs = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return true;
}

bool parseDay(std::string_view s, int64_t& day) {
    std::array<int64_t, 3> f{};
    std::array<size_t, 3> width{};
    char sep = 0;
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        size_t start = i;
        int64_t v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 4) v = v * 10 + (s[i++] - '0');
        if (i == start) return false;
        f[k] = v;
        width[k] = i - start;
        if (k < 2) {
            if (i == s.size() || (s[i] != '/' && s[i] != '-' && s[i] != '.')) return false;
            if (sep && s[i] != sep) return false;
            sep = s[i++];
        }
    }
    if (i != s.size()) return false;
    int64_t y, m, d;
    if (width[0] == 4) {  // yyyy-mm-dd
        if (width[1] > 2 || width[2] > 2) return false;
        y = f[0], m = f[1], d = f[2];
    } else {  // dd/mm/yyyy
        if (width[0] > 2 || width[1] > 2 || width[2] == 3) return false;
        // The number of digits written decides the century: "5/3/24" is 2024, but "5/3/0024" stays
        // year 24 and fails the range check below.
        d = f[0], m = f[1], y = width[2] <= 2 ? windowYear(f[2]) : f[2];
    }
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, static_cast<int>(m))) return false;
    day = dayNumber(y, static_cast<int>(m), static_cast<int>(d));
    return true;
}

bool parseDate(std::string_view text, Date& out) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return false;
    int64_t day = 0, secs = 0;
    size_t sp = s.find_first_of(" T");
    // Without a blank or 'T' the text is a time if it contains ':', otherwise a day. So "14.30"
    // alone is tried as a day and fails, while "5/3/2024 14.30" works. A time alone belongs to day
    // 0.
    if (sp == std::string_view::npos) {
        if (s.find(':') != std::string_view::npos) {
            if (!parseTime(s, secs)) return false;
        } else if (!parseDay(s, day)) {
            return false;
        }
    } else {
        if (!parseDay(s.substr(0, sp), day) || !parseTime(trimBlanks(s.substr(sp + 1)), secs)) return false;
    }
    out = toDate(day, static_cast<double>(secs));
    return true;
}

// Going through CDate lets the date functions take text and numbers as well as dates, and makes
// Null throw.
Moment momentOf(const Variant& v) { return split(CDate(v).serial); }

// ---- Text --------------------------------------------------------------------

bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the character at index `chars` (clamped to the end).
size_t byteAt(std::string_view s, int64_t chars) {
    // A lead byte and its continuation bytes are passed together, so in well-formed text the
    // offset never splits a character. In "è1", index 1 is byte 2.
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && isCont(static_cast<unsigned char>(s[i]))) ++i;
        --chars;
    }
    return i;
}

int32_t charIndex(std::string_view s, size_t byte) {
    int32_t n = 0;
    for (size_t i = 0; i < byte && i < s.size(); ++i)
        if (!isCont(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// Case mapping for ASCII and the Latin-1 letters (U+00C0-U+00FE, two bytes
// starting 0xC3 in UTF-8); lengths in bytes never change.
std::string mapCase(std::string_view s, bool upper) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // 0xB7 is the division sign and, below, 0x97 the multiplication sign; neither has a
            // case. è (C3 A8) becomes È (C3 88).
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

// Because folding keeps byte lengths, a position found in the folded copy is valid in the original
// text, which Replace and Split cut by it.
std::string fold(std::string_view s, Compare c) { return c == Compare::Text ? mapCase(s, false) : std::string(s); }

int sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

int compareText(std::string_view a, std::string_view b, bool text) {
    // Here the bytes decide, so "B" sorts before "a"; in UTF-8 this is also the order of the code
    // points.
    if (!text) return sign(a.compare(b));
    return sign(mapCase(a, false).compare(mapCase(b, false)));
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

uint32_t decodeFirst(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80 || s.size() < 2) return c;
    if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (s[1] & 0x3F);
    if ((c & 0xF0) == 0xE0 && s.size() >= 3) return ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if (s.size() >= 4) return ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    return '?';
}

// Windows-1252 characters 0x80-0x9F (the ANSI code page VB's Chr and Asc use).
constexpr std::array<uint16_t, 32> kAnsiHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string two(int64_t n) {
    char b[24];
    std::snprintf(b, sizeof b, "%02lld", static_cast<long long>(n));
    return b;
}

std::string four(int64_t n) {
    char b[24];
    std::snprintf(b, sizeof b, "%04lld", static_cast<long long>(n));
    return b;
}

std::string doubleText(double d) {
    // Also catches negative zero, which would print as "-0". Below, 15 significant digits hide
    // binary noise: 0.1 + 0.2 is written as 0.3.
    if (d == 0) return "0";
    char b[40];
    std::snprintf(b, sizeof b, "%.15G", d);
    std::string s(b);
    const char decimal = numberLocale().decimal;
    // printf uses the decimal sign of the C locale, so either sign is replaced by that of the
    // number locale.
    for (char& c : s)
        if (c == ',' || c == '.') c = decimal;
    return s;
}

std::string currencyText(Currency c) {
    int64_t v = c.scaled;
    bool neg = v < 0;
    // Negating as unsigned also covers the smallest int64_t, whose positive counterpart does not
    // fit the signed type.
    uint64_t a = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string s = std::to_string(a / 10000);
    uint64_t frac = a % 10000;
    // The amount is held in ten-thousandths: 12500 gives whole 1 and frac 2500, cut to "25". The
    // padding to four digits keeps 500 as "05" instead of "5".
    if (frac) {
        char b[8];
        std::snprintf(b, sizeof b, "%04llu", static_cast<unsigned long long>(frac));
        std::string f(b);
        while (f.back() == '0') f.pop_back();
        s += numberLocale().decimal + f;
    }
    return neg ? "-" + s : s;
}

std::string timeText(int64_t secs) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    return b;
}

std::string dateText(Date d) {
    Moment m = split(d.serial);
    // Day 0 stands for a time without a date, so only the time is written; serial 0 gives
    // 00:00:00.
    if (m.day == 0) return timeText(m.secs);
    Civil c = civilFromDays(m.day + kEpoch);
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", c.d, c.m, static_cast<int>(c.y));
    std::string s(b);
    if (m.secs) {
        s += ' ';
        s += timeText(m.secs);
    }
    return s;
}

}  // namespace

// ---- Number locale -----------------------------------------------------------

NumberLocale numberLocale() noexcept { return fixedForm ? kFixedForm : sessionNumbers.load(std::memory_order_relaxed); }

void setSessionLocale(NumberLocale locale) noexcept { sessionNumbers.store(locale, std::memory_order_relaxed); }

// Notes whether this object switched the flag on. When such objects are nested, only the outermost
// clears it, so the end of an inner one leaves the fixed form in force.
FixedForm::FixedForm() noexcept : outer_(!fixedForm) { fixedForm = true; }

FixedForm::~FixedForm() {
    if (outer_) fixedForm = false;
}

std::string fixedText(const Variant& v) {
    FixedForm fixed;
    return CStr(v);
}

std::string fixedTextOf(const Variant& v) { return v.isBlank() ? std::string() : fixedText(v); }

// ---- Conversions -------------------------------------------------------------

std::string CStr(const Variant& in) {
    if (const Variant& x = in.deref(); x.isString()) return x.asString();  // the text itself, copied once
    Variant v = valueOf(in);
    switch (v.type()) {
    case orv::VarType::Empty: return {};
    case orv::VarType::Null: nullError();
    case orv::VarType::Boolean: return v.asBool() ? "True" : "False";
    case orv::VarType::Integer: return std::to_string(v.asInteger());
    case orv::VarType::Long: return std::to_string(v.asLong());
    case orv::VarType::Double: return doubleText(v.asDouble());
    case orv::VarType::Currency: return currencyText(v.asCurrency());
    case orv::VarType::Date: return dateText(v.asDate());
    case orv::VarType::String: return v.asString();
    case orv::VarType::Error: {
        int32_t sc = v.asError().scode;
        // Codes of the form 0x800Annnn carry a VB error number in the low 16 bits: 0x800A000D is
        // written "Error 13". Others are written whole, as signed numbers.
        if ((static_cast<uint32_t>(sc) & 0xFFFF0000u) == 0x800A0000u) sc &= 0xFFFF;
        return "Error " + std::to_string(sc);
    }
    default: throw vbError(vberr::TypeMismatch);
    }
}

int32_t CLng(const Variant& v) {
    const Variant& x = v.deref();
    if (x.type() == orv::VarType::Long) return x.asLong();
    if (x.type() == orv::VarType::Currency) {
        // Exact half-to-even on the scaled value.
        int64_t s = x.asCurrency().scaled, q = s / 10000, r = s % 10000;
        // 2.5 is q = 2 with r = 5000 and stays 2, while 3.5 goes to 4. For negative amounts q and
        // r are negative too, so -3.5 goes to -4.
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        if (r < -5000 || (r == -5000 && (q & 1))) --q;
        if (q < INT32_MIN || q > INT32_MAX) throw vbError(vberr::Overflow);
        return static_cast<int32_t>(q);
    }
    return roundTo<int32_t>(numberOf(x));
}

int16_t CInt(const Variant& v) {
    int32_t l = 0;
    const Variant& x = v.deref();
    if (x.type() == orv::VarType::Currency) {
        l = CLng(x);
        if (l < INT16_MIN || l > INT16_MAX) throw vbError(vberr::Overflow);
        return static_cast<int16_t>(l);
    }
    return roundTo<int16_t>(numberOf(x));
}

double CDbl(const Variant& v) { return numberOf(v); }

Currency CCur(const Variant& v) {
    const Variant& x = v.deref();
    if (x.type() == orv::VarType::Currency) return x.asCurrency();
    // Scaled in 64 bits, where a Long times 10000 cannot overflow.
    if (x.type() == orv::VarType::Long) return Currency{int64_t{x.asLong()} * 10000};
    if (x.type() == orv::VarType::Integer) return Currency{int64_t{x.asInteger()} * 10000};
    return Currency::fromDouble(numberOf(x));
}

Date CDate(const Variant& in) {
    Variant v = valueOf(in);
    switch (v.type()) {
    case orv::VarType::Date: return v.asDate();
    case orv::VarType::Null: nullError();
    // Text has to read as a date: "45000" is a mismatch, although the number 45000 is accepted
    // below.
    case orv::VarType::String: {
        Date d;
        if (!parseDate(v.asString(), d)) throw vbError(vberr::TypeMismatch);
        return d;
    }
    default: {
        double d = numberOf(v);
        // Written as a negated test so that NaN fails as well. The bounds lie a day beyond the
        // limits to admit times on the first and last day, such as 2958465.75.
        if (!(d > static_cast<double>(kMinDay - 1) && d < static_cast<double>(kMaxDay + 1)))
            throw vbError(vberr::Overflow);
        return Date{d};
    }
    }
}

bool CBool(const Variant& in) {
    Variant v = valueOf(in);
    if (v.isString()) {
        // Only these two words are special, in any case and with blanks around; other text must be
        // a number, so "yes" is a type mismatch.
        std::string t = LCase(trimBlanks(v.asString()));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    return numberOf(v) != 0;
}

double Val(std::string_view s) {
    // Blanks, tabs and line feeds are skipped anywhere; the number ends at the first other character.
    std::string t;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
    if (t.size() > 2 && t[0] == '&') {
        size_t i = 2;
        int base = (t[1] == 'H' || t[1] == 'h') ? 16 : (t[1] == 'O' || t[1] == 'o') ? 8 : 0;
        if (base) {
            auto isDigit = [&](char c) { return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7'); };
            while (i < t.size() && isDigit(t[i])) ++i;
            double d = 0;
            // parseNumber applies the sign rule of literals, so "&HFFFF" gives -1; a literal it
            // refuses gives 0.
            return parseNumber(t.substr(0, i), d, kFixedForm) ? d : 0;
        }
    }
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digitsStart = i;
    bool point = false;
    while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || (t[i] == '.' && !point))) point |= t[i++] == '.';
    if (i == digitsStart || (i == digitsStart + 1 && point)) return 0;
    size_t end = i;
    // The exponent counts only if a digit follows, so "12e" and "12e+x" give 12.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t k = j;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        if (k > j) end = k;
    }
    double d = 0;
    // The fixed form is used instead of the session locale, because the scan above takes only '.'
    // as decimal sign.
    return parseNumber(t.substr(0, end), d, kFixedForm) ? d : 0;
}

bool IsNumeric(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
    case orv::VarType::Empty:
    case orv::VarType::Boolean:
    case orv::VarType::Integer:
    case orv::VarType::Long:
    case orv::VarType::Double:
    case orv::VarType::Currency: return true;
    case orv::VarType::String: {
        double d = 0;
        try {
            return parseNumber(v.asString(), d);
        } catch (const ComError&) {
            return false;  // beyond the range of a Double
        }
    }
    default: return false;
    }
}

// Numbers are not dates here, although CDate converts them, and an object's default member is not
// consulted.
bool IsDate(const Variant& in) {
    const Variant& v = in.deref();
    if (v.type() == orv::VarType::Date) return true;
    if (!v.isString()) return false;
    Date d;
    return parseDate(v.asString(), d);
}

// An object that declares a default value is judged by it; anything else is judged as it stands.
bool IsNull(const Variant& v) {
    auto d = defaultValue(v);
    return d ? d->isNull() : v.isNull();
}

bool IsEmpty(const Variant& v) {
    auto d = defaultValue(v);
    return d ? d->isEmpty() : v.isEmpty();
}

int VarType(const Variant& v) {
    // A default that is itself an object is passed over, and the type of the outer value is
    // reported.
    auto d = defaultValue(v);
    return d && !d->isObject() ? d->vbVarType() : v.vbVarType();
}

// ---- Dates -------------------------------------------------------------------

Date DateSerial(int32_t year, int32_t month, int32_t day) {
    // Months and days outside their usual range carry over: month 14 of 2023 is February 2024, and
    // day 0 of March is the last day of February. The 64-bit count keeps extreme arguments from
    // overflowing.
    int64_t months = windowYear(year) * 12 + (int64_t{month} - 1);
    int64_t y = floorDiv(months, 12);
    int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999) throw vbError(vberr::InvalidCall);
    return toDate(dayNumber(y, m, 1) + (int64_t{day} - 1), 0);
}

Date TimeSerial(int32_t hour, int32_t minute, int32_t second) {
    // Units may be negative or exceed their usual range: 90 minutes give 01:30, and 24 hours run
    // into day 1.
    return fromLinear(int64_t{hour} * 3600 + int64_t{minute} * 60 + second);
}

namespace {
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Case does not matter; "m" is months and "n" minutes. DateAdd treats "w" as days, while DateDiff
// counts whole weeks for it.
Interval intervalOf(std::string_view s) {
    static const std::pair<std::string_view, Interval> table[] = {
        {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},  {"y", Interval::DayOfYear},
        {"d", Interval::Day},     {"w", Interval::Weekday}, {"ww", Interval::Week},  {"h", Interval::Hour},
        {"n", Interval::Minute},  {"s", Interval::Second}};
    std::string l = LCase(s);
    for (const auto& [name, iv] : table)
        if (l == name) return iv;
    throw vbError(vberr::InvalidCall, "interval \"" + std::string(s) + "\"");
}

Date addMonths(const Moment& m, int64_t months) {
    Civil c = civilFromDays(m.day + kEpoch);
    int64_t total = c.y * 12 + (c.m - 1) + months;
    int64_t y = floorDiv(total, 12);
    int mo = static_cast<int>(total - y * 12) + 1;
    if (y < 100 || y > 9999) throw vbError(vberr::InvalidCall);
    // The day is cut to the length of the target month, so 31 January plus one month is 28 or 29
    // February. The time of day is kept.
    int d = std::min(c.d, daysInMonth(y, mo));
    return toDate(dayNumber(y, mo, d), static_cast<double>(m.secs));
}

int weekdayOf(int64_t day, int first) {
    // Adding 7 lifts a negative remainder, and the 6 makes day 0 come out as 7. The next line
    // renumbers from `first`: with first = 2, day 0 gives (7 - 2 + 7) % 7 + 1 = 6.
    int w = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;  // 1 = Sunday; day 0 was a Saturday
    return (w - first + 7) % 7 + 1;
}
}  // namespace

Date DateAdd(std::string_view interval, double number, const Variant& date) {
    Interval iv = intervalOf(interval);
    Moment m = momentOf(date);
    double n = std::trunc(number);
    // Keeps the products below within 64 bits; the negated test rejects NaN as well.
    if (!(std::fabs(n) < 1e12)) throw vbError(vberr::InvalidCall);
    auto k = static_cast<int64_t>(n);
    switch (iv) {
    case Interval::Year: return addMonths(m, k * 12);
    case Interval::Quarter: return addMonths(m, k * 3);
    case Interval::Month: return addMonths(m, k);
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return toDate(m.day + k, static_cast<double>(m.secs));
    case Interval::Week: return toDate(m.day + 7 * k, static_cast<double>(m.secs));
    // Hours, minutes and seconds go through linear() so that they carry into the day; the units
    // above leave the time untouched.
    case Interval::Hour: return fromLinear(m.linear() + k * 3600);
    case Interval::Minute: return fromLinear(m.linear() + k * 60);
    case Interval::Second: return fromLinear(m.linear() + k);
    }
    throw vbError(vberr::InvalidCall);
}

int32_t DateDiff(std::string_view interval, const Variant& date1, const Variant& date2, FirstDay first) {
    Interval iv = intervalOf(interval);
    Moment a = momentOf(date1), b = momentOf(date2);
    int f = first == vbUseSystemDayOfWeek ? vbMonday : first;  // Italian weeks start on Monday
    if (f < 1 || f > 7) throw vbError(vberr::InvalidCall);
    Civil ca = civilFromDays(a.day + kEpoch), cb = civilFromDays(b.day + kEpoch);
    int64_t r = 0;
    switch (iv) {
    // Years, quarters and months count calendar boundaries, not elapsed time: 31/12/2023 to
    // 01/01/2024 is one of each.
    case Interval::Year: r = cb.y - ca.y; break;
    case Interval::Quarter: r = (cb.y * 4 + (cb.m - 1) / 3) - (ca.y * 4 + (ca.m - 1) / 3); break;
    case Interval::Month: r = (cb.y * 12 + cb.m) - (ca.y * 12 + ca.m); break;
    case Interval::DayOfYear:
    case Interval::Day: r = b.day - a.day; break;
    // Full spans of seven days, whatever weekday they start on, so `first` has no part in it.
    case Interval::Weekday: r = (b.day - a.day) / 7; break;
    case Interval::Week: {
        // Both dates go back to the start of their week, which makes the difference a multiple of
        // 7. With f = 1, Saturday day 0 goes to -6 and Sunday day 1 stays, giving 1 week for a
        // single day.
        int64_t wa = a.day - (weekdayOf(a.day, f) - 1), wb = b.day - (weekdayOf(b.day, f) - 1);
        r = (wb - wa) / 7;
        break;
    }
    // Hours and minutes count clock boundaries, so 08:59 to 09:01 is 1 hour; floor division keeps
    // this true before day 0.
    case Interval::Hour: r = floorDiv(b.linear(), 3600) - floorDiv(a.linear(), 3600); break;
    case Interval::Minute: r = floorDiv(b.linear(), 60) - floorDiv(a.linear(), 60); break;
    case Interval::Second: r = b.linear() - a.linear(); break;
    }
    if (r < INT32_MIN || r > INT32_MAX) throw vbError(vberr::Overflow);
    return static_cast<int32_t>(r);
}

int Year(const Variant& date) { return static_cast<int>(civilFromDays(momentOf(date).day + kEpoch).y); }
int Month(const Variant& date) { return civilFromDays(momentOf(date).day + kEpoch).m; }
int Day(const Variant& date) { return civilFromDays(momentOf(date).day + kEpoch).d; }
int Hour(const Variant& date) { return static_cast<int>(momentOf(date).secs / 3600); }
int Minute(const Variant& date) { return static_cast<int>(momentOf(date).secs / 60 % 60); }
int Second(const Variant& date) { return static_cast<int>(momentOf(date).secs % 60); }

int Weekday(const Variant& date, FirstDay first) {
    int f = first == vbUseSystemDayOfWeek ? vbMonday : first;
    if (f < 1 || f > 7) throw vbError(vberr::InvalidCall);
    return weekdayOf(momentOf(date).day, f);
}

Date Now() {
    std::time_t t = std::time(nullptr);
    // localtime_r fills this struct instead of a buffer shared by threads. Its years count from
    // 1900 and its months from 0.
    std::tm local{};
    localtime_r(&t, &local);
    return toDate(dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                  local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec);
}

Date Today() { return Date{std::trunc(Now().serial)}; }

Date DateValue(const Variant& v) { return toDate(momentOf(v).day, 0); }

Date TimeValue(const Variant& v) { return toDate(0, static_cast<double>(momentOf(v).secs)); }

// ---- Comparison --------------------------------------------------------------

int compare(const Variant& a0, const Variant& b0, bool textCompare) {
    Variant a = valueOf(a0), b = valueOf(b0);
    orv::VarType ta = a.type(), tb = b.type();
    if (ta == orv::VarType::Null || tb == orv::VarType::Null) nullError();
    auto bad = [](orv::VarType t) {
        return t != orv::VarType::Empty && t != orv::VarType::String && !isNumberKind(t);
    };
    if (bad(ta) || bad(tb)) throw vbError(vberr::TypeMismatch);
    if (ta == orv::VarType::Empty && tb == orv::VarType::Empty) return 0;
    bool sa = ta == orv::VarType::String, sb = tb == orv::VarType::String;
    if (sa && sb) return compareText(a.asString(), b.asString(), textCompare);
    if (sa || sb) {
        // Empty against a string is "" against it.
        if (ta == orv::VarType::Empty) return compareText("", b.asString(), textCompare);
        if (tb == orv::VarType::Empty) return compareText(a.asString(), "", textCompare);
        const Variant& s = sa ? a : b;
        const Variant& n = sa ? b : a;
        double x = 0;
        // Text against a number compares by value, so "10" is greater than 9 although it sorts
        // before "9" as text. Against a Date, text that is no number may still be a date.
        bool numeric = parseNumber(s.asString(), x);
        Date d;
        if (!numeric && n.type() == orv::VarType::Date && parseDate(s.asString(), d)) {
            x = d.serial;
            numeric = true;
        }
        if (!numeric) return sa ? 1 : -1;  // a number is less than a text that is no number
        double y = numberOf(n);
        int c = x < y ? -1 : x > y ? 1 : 0;
        return sa ? c : -c;
    }
    // Two Currency values compare exactly as scaled integers; the remaining pairs go through
    // Double, where Empty is 0 and True is -1.
    if (ta == orv::VarType::Currency && tb == orv::VarType::Currency) {
        int64_t x = a.asCurrency().scaled, y = b.asCurrency().scaled;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = numberOf(a), y = numberOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace {
template <class Pred>
Variant relation(const Variant& a0, const Variant& b0, bool text, Pred pred) {
    // A Null operand gives Null here, where compare would throw. Since objects are resolved first,
    // compare receives plain values and does not call a default member a second time.
    Variant a = valueOf(a0), b = valueOf(b0);
    if (a.isNull() || b.isNull()) return Variant(Null{});
    return Variant(pred(compare(a, b, text)));
}
}  // namespace

Variant Eq(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c == 0; }); }
Variant Ne(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c != 0; }); }
Variant Lt(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c < 0; }); }
Variant Le(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c <= 0; }); }
Variant Gt(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c > 0; }); }
Variant Ge(const Variant& a, const Variant& b, bool t) { return relation(a, b, t, [](int c) { return c >= 0; }); }

Variant Concat(const Variant& a0, const Variant& b0) {
    Variant a = valueOf(a0), b = valueOf(b0);
    // An Error value (a Missing argument among them) has no text to join.
    if (a.type() == orv::VarType::Error || b.type() == orv::VarType::Error) throw vbError(vberr::TypeMismatch);
    // Null counts as empty text unless both sides are Null; it is replaced here because CStr
    // throws on it.
    if (a.isNull() && b.isNull()) return Variant(Null{});
    return Variant((a.isNull() ? std::string() : CStr(a)) + (b.isNull() ? std::string() : CStr(b)));
}

// ---- Strings -----------------------------------------------------------------

int32_t Len(std::string_view s) { return charIndex(s, s.size()); }

std::string Mid(std::string_view s, int32_t start, std::optional<int32_t> length) {
    if (start < 1 || (length && *length < 0)) throw vbError(vberr::InvalidCall);
    // Positions past the end are clamped, so Mid("abc", 5) is "" and not an error. The length is
    // counted in characters from the start found.
    size_t b = byteAt(s, start - 1);
    size_t e = length ? byteAt(s.substr(b), *length) + b : s.size();
    return std::string(s.substr(b, e - b));
}

std::string Left(std::string_view s, int32_t length) {
    if (length < 0) throw vbError(vberr::InvalidCall);
    return std::string(s.substr(0, byteAt(s, length)));
}

std::string Right(std::string_view s, int32_t length) {
    if (length < 0) throw vbError(vberr::InvalidCall);
    int32_t n = Len(s);
    if (length >= n) return std::string(s);
    return std::string(s.substr(byteAt(s, n - length)));
}

int32_t InStr(std::string_view s, std::string_view find, Compare c) { return InStr(1, s, find, c); }

int32_t InStr(int32_t start, std::string_view s, std::string_view find, Compare c) {
    if (start < 1) throw vbError(vberr::InvalidCall);
    if (s.empty()) return 0;
    // start may be one past the last character, where only an empty `find` matches and start
    // itself is returned.
    if (start > Len(s) + 1) return 0;
    if (find.empty()) return start;
    std::string hay = fold(s, c), needle = fold(find, c);
    size_t pos = hay.find(needle, byteAt(hay, start - 1));
    return pos == std::string::npos ? 0 : charIndex(hay, pos) + 1;
}

int32_t InStrRev(std::string_view s, std::string_view find, int32_t start, Compare c) {
    if (start == 0 || start < -1) throw vbError(vberr::InvalidCall);
    int32_t n = Len(s);
    if (s.empty()) return 0;
    if (start == -1) start = n;
    if (start > n) return 0;
    if (find.empty()) return start;
    std::string hay = fold(s, c), needle = fold(find, c);
    size_t limit = byteAt(hay, start);  // the match must end at or before this byte
    // Also keeps the unsigned subtraction below from wrapping. rfind takes the last allowed start
    // of a match: for "bc" in "abcabc" with start 5 that is byte 5 - 2 = 3, so the match at byte 1
    // is found and 2 returned.
    if (needle.size() > limit) return 0;
    size_t pos = hay.rfind(needle, limit - needle.size());
    return pos == std::string::npos ? 0 : charIndex(hay, pos) + 1;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with, int32_t start, int32_t count,
                    Compare c) {
    if (start < 1 || count < -1) throw vbError(vberr::InvalidCall);
    std::string_view rest = s.substr(byteAt(s, start - 1));
    // Text before `start` is not part of the result. An empty `find` must leave here, as it would
    // match at the same place without end.
    if (find.empty() || count == 0) return std::string(rest);
    std::string hay = fold(rest, c), needle = fold(find, c), out;
    size_t from = 0;
    for (int32_t done = 0; count == -1 || done < count; ++done) {
        size_t pos = hay.find(needle, from);
        if (pos == std::string::npos) break;
        // The match is found in the folded copy but the output is cut from the original, so the
        // text around it keeps its case. The search goes on after the match and never sees
        // inserted text.
        out.append(rest.substr(from, pos - from)).append(with);
        from = pos + needle.size();
    }
    out.append(rest.substr(from));
    return out;
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string LTrim(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string RTrim(std::string_view s) {
    size_t i = s.find_last_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i + 1));
}

std::string UCase(std::string_view s) { return mapCase(s, true); }
std::string LCase(std::string_view s) { return mapCase(s, false); }

SafeArray Split(std::string_view s, std::string_view delimiter, int32_t limit, Compare c) {
    if (limit < -1) throw vbError(vberr::InvalidCall);
    std::vector<std::string> parts;
    if (!s.empty() && limit != 0) {
        if (delimiter.empty()) {
            parts.emplace_back(s);
        } else {
            std::string hay = fold(s, c), needle = fold(delimiter, c);
            size_t from = 0;
            // Stops one part short of the limit, because the rest of the text becomes the last
            // part: "a,b,c" with limit 2 gives "a" and "b,c".
            while (limit == -1 || static_cast<int32_t>(parts.size()) < limit - 1) {
                size_t pos = hay.find(needle, from);
                if (pos == std::string::npos) break;
                parts.emplace_back(s.substr(from, pos - from));
                from = pos + needle.size();
            }
            parts.emplace_back(s.substr(from));
        }
    }
    return SafeArray::ofStrings(parts);
}

std::string Join(const SafeArray& parts, std::string_view delimiter) {
    // An unallocated array gives empty text. Elements go through CStr below, so numbers follow the
    // locale and a Null element throws.
    if (!parts.allocated()) return {};
    if (parts.dims() != 1) throw vbError(vberr::InvalidCall);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(delimiter);
        out += CStr(parts.data()[i]);
    }
    return out;
}

std::string Space(int32_t n) {
    if (n < 0) throw vbError(vberr::InvalidCall);
    return std::string(static_cast<size_t>(n), ' ');
}

std::string String(int32_t n, std::string_view character) {
    if (n < 0 || character.empty()) throw vbError(vberr::InvalidCall);
    std::string one(character.substr(0, byteAt(character, 1))), out;
    for (int32_t i = 0; i < n; ++i) out += one;
    return out;
}

std::string String(int32_t n, int32_t charCode) { return String(n, Chr(charCode)); }

int StrComp(std::string_view a, std::string_view b, Compare c) { return compareText(a, b, c == Compare::Text); }

int32_t Asc(std::string_view s) {
    if (s.empty()) throw vbError(vberr::InvalidCall);
    uint32_t cp = decodeFirst(s);
    // Here the ANSI code equals the code point. Other characters are searched in the table, whose
    // index is the code minus 0x80, and one the code page lacks gives '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int32_t>(cp);
    for (size_t i = 0; i < kAnsiHigh.size(); ++i)
        if (kAnsiHigh[i] == cp) return static_cast<int32_t>(0x80 + i);
    return '?';
}

std::string Chr(int32_t code) {
    if (code < 0 || code > 255) throw vbError(vberr::InvalidCall);
    std::string out;
    appendUtf8(out, code >= 0x80 && code < 0xA0 ? kAnsiHigh[code - 0x80] : static_cast<uint32_t>(code));
    return out;
}

// ---- Format ------------------------------------------------------------------

namespace {

// A single '0' or '#' makes the format numeric whatever letters it holds; otherwise one date
// letter is enough to make it a date format.
bool isDateFormat(std::string_view f) {
    bool letters = false;
    for (char ch : f) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (c == '0' || c == '#') return false;
        if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') letters = true;
    }
    return letters;
}

std::string formatDate(Date date, std::string_view f) {
    Moment m = split(date.serial);
    Civil c = civilFromDays(m.day + kEpoch);
    std::string out;
    bool afterHour = false;
    for (size_t i = 0; i < f.size();) {
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
        if (f[i] == '\\' && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
            continue;
        }
        if (f[i] == '"') {
            size_t e = f.find('"', i + 1);
            if (e == std::string_view::npos) e = f.size();
            out.append(f.substr(i + 1, e - i - 1));
            i = e + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < f.size() && std::tolower(static_cast<unsigned char>(f[i + run])) == ch) ++run;
        // A run of the same letter is one field, and two or more ask for a leading zero: day 5 is
        // "5" for "d" and "05" for "dd".
        auto num = [&](int64_t v) { out += run >= 2 ? two(v) : std::to_string(v); };
        switch (ch) {
        case 'd': num(c.d); break;
        case 'y':
            // Three or more letters give the full year, two its last two digits, and one the day
            // of the year, 32 for 1 February.
            if (run >= 3) out += four(c.y);
            else if (run == 2) out += two(c.y % 100);
            else out += std::to_string(m.day - dayNumber(c.y, 1, 1) + 1);
            break;
        case 'm':
            if (afterHour) num(m.secs / 60 % 60);
            else num(c.m);
            break;
        case 'h': num(m.secs / 3600); break;
        case 'n': num(m.secs / 60 % 60); break;
        case 's': num(m.secs % 60); break;
        default: out.append(f.substr(i, run)); break;
        }
        // An 'm' after an hour field means minutes. Separators keep the flag and other fields
        // clear it, so in "hh:mm dd/mm" the first mm is minutes and the second the month.
        if (ch == 'h') afterHour = true;
        else if (ch == 'd' || ch == 'y' || ch == 'm' || ch == 'n' || ch == 's') afterHour = false;
        i += run;
    }
    return out;
}

// The decimal digits of |x| rounded half away from zero to `decimals`
// places, from its 15 significant digits (as VB keeps them).
std::pair<std::string, std::string> decimalDigits(double x, int decimals) {
    char b[48];
    // Rounding works on these decimal digits, not on the binary value: 2.675 prints as
    // 2.67500000000000e+00, so two decimals give 2.68 although the Double lies slightly below
    // 2.675.
    std::snprintf(b, sizeof b, "%.14e", std::fabs(x));
    std::string mant;
    for (const char* p = b; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mant += *p;
    int exp = std::atoi(std::strchr(b, 'e') + 1);
    // value = 0.mant * 10^(exp+1)
    int point = exp + 1;
    std::string digits = mant;
    if (point <= 0) {
        digits = std::string(static_cast<size_t>(-point), '0') + digits;
        point = 0;
    }
    if (static_cast<int>(digits.size()) < point + decimals + 1)
        digits.append(static_cast<size_t>(point + decimals + 1 - static_cast<int>(digits.size())), '0');
    bool up = digits[static_cast<size_t>(point + decimals)] >= '5';
    digits.resize(static_cast<size_t>(point + decimals));
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i)] = '0';
            else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran through nines only, so a new digit goes in front: 999.5 without decimals
        // turns 999 into 000 and then 1000.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    std::string whole = digits.substr(0, static_cast<size_t>(point));
    std::string frac = digits.substr(static_cast<size_t>(point));
    size_t nz = whole.find_first_not_of('0');
    // Below 1 the whole part becomes empty; formatNumber puts back as many zeros as the format
    // demands.
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
    return {whole, frac};
}

std::string formatNumber(double x, std::string_view f) {
    size_t first = f.find_first_of("0#.,"), last = f.find_last_of("0#.,");
    std::string_view prefix = f.substr(0, first), body = f.substr(first, last - first + 1), suffix = f.substr(last + 1);
    size_t dot = body.find('.');
    std::string_view ip = body.substr(0, dot), fp = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = ip.find(',') != std::string_view::npos;
    for (char c : ip) minInt += c == '0';
    // '0' demands a digit and '#' allows one: with ".0#", 3 keeps one decimal zero and 1.256 is
    // rounded to two decimals.
    for (char c : fp) {
        if (c == '0') ++minDec, ++maxDec;
        else if (c == '#') ++maxDec;
    }
    auto [whole, frac] = decimalDigits(x, maxDec);
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0') frac.pop_back();
    if (static_cast<int>(whole.size()) < minInt) whole.insert(0, static_cast<size_t>(minInt) - whole.size(), '0');
    const NumberLocale locale = numberLocale();
    if (thousands) {
        std::string g;
        for (size_t i = 0; i < whole.size(); ++i) {
            // Groups count from the right: 1234567 gets separators before indexes 1 and 4. A
            // locale without a separator falls back to ','.
            if (i && (whole.size() - i) % 3 == 0) g += locale.thousands ? locale.thousands : ',';
            g += whole[i];
        }
        whole = g;
    }
    // Judged after rounding, so that -0.001 under "0.00" is not written with a minus sign.
    bool zero = (whole.find_first_not_of("0,.") == std::string::npos) && frac.find_first_not_of('0') == std::string::npos;
    std::string out(prefix);
    if (x < 0 && !zero) out += '-';
    out += whole;
    if (dot != std::string_view::npos) out += locale.decimal + frac;
    out.append(suffix);
    return out;
}

}  // namespace

std::string Format(const Variant& in, std::string_view format) {
    Variant v = valueOf(in);
    // Null gives empty text here, where CStr would throw.
    if (v.isNull()) return {};
    if (format.empty() || format == "@") return CStr(v);
    if (isDateFormat(format)) {
        // Text that does not suit the kind of format comes back unchanged, here and for number
        // formats below.
        if (v.isString() && !IsDate(v)) return v.asString();
        if (v.isEmpty()) return formatDate(Date{}, format);
        return formatDate(CDate(v), format);
    }
    if (format.find_first_of("0#") == std::string_view::npos) return std::string(format);
    if (v.isString() && !IsNumeric(v)) return v.asString();
    return formatNumber(CDbl(v), format);
}

}  // namespace orv::vb
