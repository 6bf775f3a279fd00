// VB run-time semantics over Variant: conversions, type tests, OLE dates,
// comparison with Null propagation, string functions counting UTF-8 code
// points, and Format for the forms the suite uses. Errors are the numbers VB
// raises (5, 6, 9, 13, 94) as ComError. Dates print in the Italian short form
// dd/mm/yyyy. Numbers read and print with the session's locale (Italian by
// default: "," decimal, "." thousands), as a person types and reads them;
// SQL texts, XML documents and stored values take the fixed form ("."
// decimal, no thousands) inside a FixedForm scope or through fixedText.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "safe_array.h"
#include "variant.h"

namespace orv::vb {

inline constexpr int32_t InvalidUseOfNull = 94;

enum class Compare { Binary = 0, Text = 1 };
enum FirstDay : int { vbUseSystemDayOfWeek = 0, vbSunday = 1, vbMonday = 2, vbTuesday = 3, vbWednesday = 4,
                      vbThursday = 5, vbFriday = 6, vbSaturday = 7 };

// ---- Number locale ----------------------------------------------------------
// The separators numbers are read and printed with. A thousands separator is
// read between digits of the whole part and never printed by CStr. Aligned
// as one 16-bit word, so that the session's locale is a lock-free atomic with
// every compiler.
struct alignas(2) NumberLocale {
    char decimal = ',';
    char thousands = '.';  // '\0': none
    bool operator==(const NumberLocale&) const = default;
};
inline constexpr NumberLocale kItalian{',', '.'};
inline constexpr NumberLocale kFixedForm{'.', '\0'};

// The locale this thread converts with: the session's, or the fixed form inside a FixedForm scope.
NumberLocale numberLocale() noexcept;
// The session's locale, for every thread (Italian unless set).
void setSessionLocale(NumberLocale locale) noexcept;

// For its lifetime, this thread's conversions read and print numbers in the
// fixed form: the scope of a road that writes SQL, XML or stored values.
class FixedForm {
public:
    FixedForm() noexcept;
    ~FixedForm();
    FixedForm(const FixedForm&) = delete;
    FixedForm& operator=(const FixedForm&) = delete;

private:
    bool outer_;
};

// CStr in the fixed form ("0.5"); textOf likewise ("" for a blank value).
std::string fixedText(const Variant& v);
std::string fixedTextOf(const Variant& v);

// ---- Conversions (Null raises 94 unless said otherwise) -------------------
std::string CStr(const Variant& v);
int32_t CLng(const Variant& v);  // half to even; 6 beyond the range; 13 for non-numeric text
int16_t CInt(const Variant& v);
double CDbl(const Variant& v);
Currency CCur(const Variant& v);
Date CDate(const Variant& v);  // numbers, "dd/mm/yyyy[ hh:nn[:ss]]", "yyyy-mm-dd[ hh:nn[:ss]]", "hh:nn[:ss]"
bool CBool(const Variant& v);
double Val(std::string_view s);  // the leading number, always with "." as decimal; blanks are skipped; 0 when none
// The text of a value, "" for a blank one (Missing, Empty, Null); CStr otherwise.
inline std::string textOf(const Variant& v) { return v.isBlank() ? std::string() : CStr(v); }

bool IsNumeric(const Variant& v);
bool IsDate(const Variant& v);
// IsNull, IsEmpty and VarType look at an object's default member (DISPID 0)
// when it has one, as VB does for a recordset field; TypeName names the object.
bool IsNull(const Variant& v);
bool IsEmpty(const Variant& v);
inline bool IsMissing(const Variant& v) { return v.isMissing(); }
inline bool IsArray(const Variant& v) { return v.isArray(); }
inline bool IsObject(const Variant& v) { return v.isObject(); }
int VarType(const Variant& v);
inline std::string TypeName(const Variant& v) { return v.typeName(); }

// ---- Dates -----------------------------------------------------------------
// Years 0-29 mean 2000-2029 and 30-99 mean 1930-1999; months and days out of
// range roll over (DateSerial(2024, 3, 0) is 29/02/2024). Error 5 outside 100-9999.
Date DateSerial(int32_t year, int32_t month, int32_t day);
Date TimeSerial(int32_t hour, int32_t minute, int32_t second);
// Intervals: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case); error 5 otherwise.
Date DateAdd(std::string_view interval, double number, const Variant& date);
int32_t DateDiff(std::string_view interval, const Variant& date1, const Variant& date2,
                 FirstDay firstDayOfWeek = vbSunday);
int Year(const Variant& date);
int Month(const Variant& date);
int Day(const Variant& date);
int Hour(const Variant& date);
int Minute(const Variant& date);
int Second(const Variant& date);
int Weekday(const Variant& date, FirstDay firstDayOfWeek = vbSunday);
Date Now();
Date Today();  // VB's Date: today at midnight
Date DateValue(const Variant& v);  // the date part
Date TimeValue(const Variant& v);  // the time part

// ---- Comparison --------------------------------------------------------------
// -1, 0 or 1. Numbers (Boolean, Date, Currency included) compare numerically;
// a numeric string against a number compares as a number, any other string is
// greater than a number; Empty is 0 or "". Null raises 94; objects and arrays 13.
int compare(const Variant& a, const Variant& b, bool textCompare = false);
// Null when either side is Null (an object's default value included), else Boolean.
Variant Eq(const Variant& a, const Variant& b, bool textCompare = false);
Variant Ne(const Variant& a, const Variant& b, bool textCompare = false);
Variant Lt(const Variant& a, const Variant& b, bool textCompare = false);
Variant Le(const Variant& a, const Variant& b, bool textCompare = false);
Variant Gt(const Variant& a, const Variant& b, bool textCompare = false);
Variant Ge(const Variant& a, const Variant& b, bool textCompare = false);
// The & operator: Null counts as "", but Null & Null is Null; an Error value
// (Missing included) raises 13.
Variant Concat(const Variant& a, const Variant& b);

// ---- Strings (lengths and positions in characters) -------------------------
int32_t Len(std::string_view s);
std::string Mid(std::string_view s, int32_t start, std::optional<int32_t> length = std::nullopt);
std::string Left(std::string_view s, int32_t length);
std::string Right(std::string_view s, int32_t length);
int32_t InStr(std::string_view s, std::string_view find, Compare compare = Compare::Binary);
int32_t InStr(int32_t start, std::string_view s, std::string_view find, Compare compare = Compare::Binary);
int32_t InStrRev(std::string_view s, std::string_view find, int32_t start = -1,
                 Compare compare = Compare::Binary);
// As VB: the result begins at `start`; count -1 replaces every occurrence.
std::string Replace(std::string_view s, std::string_view find, std::string_view with, int32_t start = 1,
                    int32_t count = -1, Compare compare = Compare::Binary);
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Zero-based array of String; Split("") is empty (UBound -1); an empty delimiter gives the whole text.
SafeArray Split(std::string_view s, std::string_view delimiter = " ", int32_t limit = -1,
                Compare compare = Compare::Binary);
std::string Join(const SafeArray& parts, std::string_view delimiter = " ");
std::string Space(int32_t n);
std::string String(int32_t n, std::string_view character);  // String$(n, "x"): the first character n times
std::string String(int32_t n, int32_t charCode);
int StrComp(std::string_view a, std::string_view b, Compare compare = Compare::Binary);
int32_t Asc(std::string_view s);  // code of the first character; 5 on ""
std::string Chr(int32_t code);   // 0-255 (Latin-1 above 127); 5 otherwise

// ---- Format ------------------------------------------------------------------
// Date forms built of d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss (m after h
// means minutes); number forms of 0, #, "," (thousands) and "." ("00", "#,##0.00"),
// printed with the locale's separators ("1.234,50" in Italian);
// "@" and "" give CStr. Numbers round half away from zero. Null gives "".
std::string Format(const Variant& value, std::string_view format = "");

}  // namespace orv::vb
