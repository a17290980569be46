#pragma once
// Calendar dates as a count of days since 2000-01-01, the epoch of
// PostgreSQL's binary date, so a date travels to and from the server as is.
#include <cstdint>

namespace platform {

struct CivilDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// A day of the proleptic Gregorian calendar in the years 1 to 9999.
constexpr bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Howard Hinnant's days-from-civil, shifted to the 2000-01-01 epoch.
constexpr int32_t DaysSince2000(const CivilDate& d) {
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - 10957;
}

constexpr CivilDate CivilFromDays(int32_t days2000) {
    const int z = days2000 + 10957 + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(DaysSince2000({2000, 1, 1}) == 0);
static_assert(DaysSince2000({1999, 12, 31}) == -1);
static_assert(CivilFromDays(DaysSince2000({2024, 2, 29})) == CivilDate{2024, 2, 29});
static_assert(CivilFromDays(DaysSince2000({1, 1, 1})) == CivilDate{1, 1, 1});

}  // namespace platform
