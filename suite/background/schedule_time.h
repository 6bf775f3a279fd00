// The due time of a scheduled job. The job queue keeps it in UTC, so that a
// user and a job server in different time zones agree on when a job is due;
// the user gives it, and sees it, in local time.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/com/vb.h"

namespace orv::background {

// The date and time of a broken-down time, to the second.
inline Date dateOf(const std::tm& t) {
    return Date{vb::DateSerial(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).serial +
                vb::TimeSerial(t.tm_hour, t.tm_min, t.tm_sec).serial};
}

inline std::tm brokenDown(Date d) {
    const Variant v(d);
    std::tm t{};
    t.tm_year = vb::Year(v) - 1900;
    t.tm_mon = vb::Month(v) - 1;
    t.tm_mday = vb::Day(v);
    t.tm_hour = vb::Hour(v);
    t.tm_min = vb::Minute(v);
    t.tm_sec = vb::Second(v);
    t.tm_isdst = -1;
    return t;
}

// The UTC date and time `seconds` after 1 January 1970, 00:00 UTC.
inline Date utcDate(int64_t seconds) {
    const std::time_t s = static_cast<std::time_t>(seconds);
    std::tm t{};
    ::gmtime_r(&s, &t);
    return dateOf(t);
}

// The UTC time of a local time of this process's time zone (TZ). A local
// time that the change to summer time skips is taken as the hour after.
inline Date utcOfLocal(Date local) {
    std::tm t = brokenDown(local);
    return utcDate(static_cast<int64_t>(std::mktime(&t)));
}

// The local time of this process's time zone at a UTC time.
inline Date localOfUtc(Date utc) {
    std::tm t = brokenDown(utc);
    const std::time_t s = ::timegm(&t);
    std::tm l{};
    ::localtime_r(&s, &l);
    return dateOf(l);
}

}  // namespace orv::background
