// Text forms of values for the engines: dates, exact decimals, declared types.
#include "suite/db/value_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orv::db {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the last months of the previous year, so a leap day falls at
    // the end of the shifted year and moves no other month.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are moved down by 399 first; year
    // -1 then belongs to era -1 and yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month: 0 for March,
    // 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the shifted year is 1969, era 4 and doe
    // 135080, and 4 * 146097 + 135080 is 719468, so the result is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t y;
    unsigned m, d;
};

// Inverse of daysFromCivil, with the same March-based years and the same shift of 719468; a change
// to one must be mirrored in the other.
constexpr Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. On the last day of an era, 146096, this
    // gives 146096 - 100 + 4 - 1 = 145999 and so year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Serial 0 of an OLE date, as days from 1970: -25569. Adding it turns a serial into civil days,
// subtracting it does the reverse.
constexpr int64_t kOleEpoch = daysFromCivil(1899, 12, 30);

// Reads exactly n ASCII digits at pos. It checks the length itself, and out is written only on
// success, so a caller's default survives a failure.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// m must already be within 1 to 12, as it indexes the table; parseDate tests the month before
// calling.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::string dateText(Date d) {
    // OLE dates below zero keep the day before the point and the time as a positive fraction.
    double whole = std::trunc(d.serial);
    // The time is the distance from the whole part whatever the sign: -1.25 gives day -1 and 0.25,
    // which is 1899-12-29 06:00:00.
    double frac = std::fabs(d.serial - whole);
    int64_t days = static_cast<int64_t>(whole);
    int64_t secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        days += d.serial < 0 ? -1 : 1;
    }
    Civil c = civilFromDays(days + kOleEpoch);
    if (c.y >= 0 && c.y <= 9999) {  // the usual case, without the cost of a format
        std::string out = "0000-00-00 00:00:00";
        // Writes the digits right to left over the zeros of the template, so short values keep
        // their leading zeros and the separators stay untouched.
        auto put = [&](size_t at, int64_t v, int width) {
            for (int i = width - 1; i >= 0; --i, v /= 10) out[at + static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        };
        put(0, c.y, 4);
        put(5, c.m, 2);
        put(8, c.d, 2);
        put(11, secs / 3600, 2);
        put(14, secs / 60 % 60, 2);
        put(17, secs % 60, 2);
        return out;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(c.y), c.m, c.d,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60));
    return buf;
}

std::optional<Date> parseDate(std::string_view s) {
    int y, m, d, hh = 0, mi = 0, ss = 0;
    // The length test stands before s[4] and s[7] are read, so a short text is refused without
    // reading past its end.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, m) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
    size_t p = 10;
    if (p < s.size()) {
        if (s[p] != ' ' && s[p] != 'T') return std::nullopt;
        // The length is tested again before s[p + 3], because the two hour digits may be the last
        // characters; an hour without minutes is refused.
        if (!digits(s, p + 1, 2, hh) || p + 3 >= s.size() || s[p + 3] != ':' || !digits(s, p + 4, 2, mi))
            return std::nullopt;
        p += 6;
        if (p < s.size()) {
            if (s[p] != ':' || !digits(s, p + 1, 2, ss)) return std::nullopt;
            p += 3;
            if (p < s.size() && s[p] == '.') {  // fractions of a second are dropped
                ++p;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
            }
            if (p != s.size()) return std::nullopt;
        }
        if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    }
    int64_t days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kOleEpoch;
    double frac = (hh * 3600 + mi * 60 + ss) / 86400.0;
    // Before the epoch the time is subtracted, the convention dateText reads: 1899-12-29 06:00 is
    // day -1 with 0.25, stored as -1.25 and not -0.75.
    return Date{days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac};
}

std::string currencyText(Currency c) {
    // The negation is done unsigned because the lowest int64 has no positive counterpart in the
    // signed type.
    uint64_t mag = c.scaled < 0 ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
    std::string out = c.scaled < 0 ? "-" : "";
    out += std::to_string(mag / 10000);
    uint64_t frac = mag % 10000;
    // Trailing zeros go, and a whole amount gets no point: -125000 is 12 and 5000 ten-thousandths,
    // hence \"-12.5\". The loop below stops in time because frac is not zero.
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04llu", static_cast<unsigned long long>(frac));
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        out += f;
    }
    return out;
}

std::optional<int64_t> parseScaled(std::string_view s, int scale) {
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
    size_t p = 0;
    while (p < s.size() && s[p] == ' ') ++p;
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
    uint64_t units = 0;
    int fracDigits = 0, roundDigit = -1;
    bool any = false, point = false;
    auto push = [&](int digit) {
        // Tests before multiplying that units * 10 + digit stays within INT64_MAX, so units itself
        // can't overflow.
        if (units > (kLimit - static_cast<uint64_t>(digit)) / 10) return false;
        units = units * 10 + static_cast<uint64_t>(digit);
        return true;
    };
    for (; p < s.size(); ++p) {
        char ch = s[p];
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9') break;
        any = true;
        // Past the scale just the first digit matters for rounding. At scale 2, \"1.2349\" keeps
        // 123 and notes 4, so it stays 123, while \"1.235\" notes 5 and becomes 124.
        if (point && fracDigits >= scale) {
            if (roundDigit < 0) roundDigit = ch - '0';
            continue;
        }
        if (!push(ch - '0')) return std::nullopt;
        if (point) ++fracDigits;
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        // Exponent forms come from doubles; go through the double route.
        std::string t(s);
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        while (end && *end == ' ') ++end;
        if (!any || !end || *end) return std::nullopt;
        double v = std::round(d * std::pow(10.0, scale));
        // The bound lies just under 2^63, so the cast below is defined; infinities and NaN are
        // refused with it.
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    while (p < s.size() && s[p] == ' ') ++p;
    if (!any || p != s.size()) return std::nullopt;
    // Pads a short fraction to the scale: \"12.5\" at scale 4 goes from 125 to 125000. Padding and
    // rounding exclude each other, as a round digit is noted once the scale is full.
    for (; fracDigits < scale; ++fracDigits)
        if (!push(0)) return std::nullopt;
    if (roundDigit >= 5) {
        if (units == kLimit) return std::nullopt;
        ++units;
    }
    // units never exceeds INT64_MAX, so both the cast and the negation are defined.
    return neg ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
}

Variant decimalValue(std::string_view text, int scale) {
    // Without a declared scale the text becomes a Double if strtod consumes all of it; otherwise
    // it is returned as text.
    if (scale < 0) {
        std::string t(text);
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        return end && *end == 0 && !t.empty() ? Variant(d) : Variant(std::move(t));
    }
    auto units = parseScaled(text, scale);
    // A text that parseScaled refuses, whether malformed or too large, comes back unchanged as
    // text instead of raising.
    if (!units) return Variant(std::string(text));
    if (scale <= 4) {
        int64_t mul = 1;
        // Lifts units of 10^-scale to the ten-thousandths of a Currency: \"12.5\" at scale 2 is
        // 1250 units, times 100 gives 125000. If that product would overflow, a Double is
        // returned.
        for (int i = scale; i < 4; ++i) mul *= 10;
        if (*units <= INT64_MAX / mul && *units >= INT64_MIN / mul) return Variant(Currency{*units * mul});
        return Variant(static_cast<double>(*units) / std::pow(10.0, scale));
    }
    return Variant(static_cast<double>(*units) / std::pow(10.0, scale));
}

Variant decimalValue(double d, int scale) {
    if (!std::isfinite(d) || scale < 0) return Variant(d);
    // Below 9.0e14 the value in ten-thousandths stays under 9.0e18, which fits an int64; larger
    // amounts take the Double route.
    if (scale <= 4 && std::fabs(d) < 9.0e14) {
        double units = std::round(d * std::pow(10.0, scale));
        int64_t mul = 1;
        for (int i = scale; i < 4; ++i) mul *= 10;
        return Variant(Currency{static_cast<int64_t>(units) * mul});
    }
    double f = std::pow(10.0, scale);
    return Variant(std::round(d * f) / f);
}

std::optional<bool> fitsDecimal(std::string_view s, int precision, int scale) {
    size_t p = 0;
    auto blanks = [&] {
        while (p < s.size() && s[p] == ' ') ++p;
    };
    blanks();
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) ++p;
    // The significant digits, and how many of them stand before the point.
    std::string digits;
    // The value is 0.digits times 10^point. Leading zeros are not stored, but those after the
    // point lower it: \"0.005\" gives digits \"5\" and point -2.
    int64_t point = 0;
    bool any = false, dot = false;
    for (; p < s.size(); ++p) {
        const char ch = s[p];
        if (ch == '.' && !dot) {
            dot = true;
            continue;
        }
        if (ch < '0' || ch > '9') break;
        any = true;
        if (digits.empty() && ch == '0') {
            if (dot) --point;
            continue;
        }
        digits += ch;
        if (!dot) ++point;
    }
    if (!any) return std::nullopt;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        bool neg = false;
        if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
        int64_t e = 0;
        bool expDigits = false;
        for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
            expDigits = true;
            // Further exponent digits are read but not added, so a very long exponent can't
            // overflow and is still far beyond what a column holds.
            if (e < 100000) e = e * 10 + (s[p] - '0');
        }
        if (!expDigits) return std::nullopt;
        point += neg ? -e : e;
    }
    blanks();
    if (p != s.size()) return std::nullopt;
    if (digits.empty()) return true;  // zero
    // Rounding to the scale keeps point + scale digits; a carry out of them adds one before the point.
    const int64_t kept = point + scale;
    if (kept < 0) return true;  // rounds to zero
    // A carry adds a digit when everything kept is 9 and the next digit is 5 or more: \"99.95\" at
    // scale 1 has point 2, keeps 999 and becomes 100.0, so point is 3 and NUMERIC(3,1) refuses it.
    if (kept < static_cast<int64_t>(digits.size()) && digits[static_cast<size_t>(kept)] >= '5' &&
        digits.find_first_not_of('9') >= static_cast<size_t>(kept))
        ++point;
    else if (kept == 0)
        return true;
    return std::max<int64_t>(point, 0) <= precision - scale;
}

std::string doubleText(double d) {
    char buf[64];
    // The shortest form of a double is far below 64 characters, so the result code needs no test.
    // There is no terminating null; r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

ColumnType typeFromDeclaration(std::string_view decl) {
    std::string u;
    for (char ch : decl) u += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    ColumnType t;
    std::vector<int> nums;
    if (auto open = u.find('('); open != std::string::npos) {
        std::string inside = u.substr(open + 1);
        const char* c = inside.c_str();
        while (*c && *c != ')') {
            char* end = nullptr;
            long v = std::strtol(c, &end, 10);
            // Anything that starts no number, such as a comma or a word, is skipped one character
            // at a time; \"VARCHAR(MAX)\" therefore leaves nums empty and the width 0.
            if (end == c) {
                ++c;
                continue;
            }
            nums.push_back(static_cast<int>(v));
            c = end;
        }
        // The part in parentheses is cut off so that the word tests below see just the type name.
        u = u.substr(0, open);
    }
    auto has = [&](const char* w) { return u.find(w) != std::string::npos; };
    // The first match wins, so the order of the tests decides for names that contain several of
    // these words. A name that matches none stays Native.
    if (has("INT")) t.kind = ValueKind::Integer;
    else if (has("CHAR") || has("TEXT") || has("CLOB")) {
        t.kind = ValueKind::Text;
        if (!nums.empty()) t.width = nums[0];
    } else if (has("NUMERIC") || has("DECIMAL") || has("MONEY")) {
        t.kind = ValueKind::Decimal;
        t.precision = nums.size() > 0 ? nums[0] : 18;
        // A second number is the scale. Without it MONEY takes 4, a lone precision means 0, and no
        // number at all gives -1, which decimalValue answers with a plain Double.
        t.scale = nums.size() > 1 ? nums[1] : has("MONEY") ? 4 : nums.size() == 1 ? 0 : -1;
    } else if (has("REAL") || has("FLOA") || has("DOUB")) t.kind = ValueKind::Double;
    else if (has("DATE") || has("TIME")) t.kind = ValueKind::Date;
    else if (has("BOOL") || u == "BIT") t.kind = ValueKind::Boolean;
    return t;
}

}  // namespace orv::db
