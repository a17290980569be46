#pragma once
// The operator's regional settings and the platform's conversions of text to
// a date, a floating-point number and an integer under them, with the
// platform's own failure messages. Nothing here reads the machine's locale
// except RegionalSettings::FromEnvironment(); tests pass settings explicitly.
#include <cstdint>
#include <string>
#include <string_view>

#include "date.h"

namespace platform {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

struct RegionalSettings {
    std::string shortDateFormat = "dd.MM.yyyy";  // Qt's format letters (d, M, y)
    char dateSeparator = '.';
    char decimalSeparator = ',';

    // The order of the first of the letters d, m, y (or e), in either case:
    // d gives day-month-year, m month-day-year, y or e year-month-day; a
    // format with none of them gives month-day-year.
    DateOrder Order() const;

    // From the locale that the environment names (LC_ALL, LC_TIME,
    // LC_NUMERIC, LANG), through Qt's own locale data.
    static RegionalSettings FromEnvironment();
    // Romanian settings: "dd.MM.yyyy", "." and a decimal comma.
    static RegionalSettings Romanian();
};

// The current year as the date conversion uses it (for two-number dates and
// the two-digit-year window).
int CurrentYear();

// "'%s' is not a valid date" on failure, %s the text as given.
CivilDate StrToDate(std::string_view text, const RegionalSettings& settings, int currentYear);
// "'%s' is not a valid floating point value" on failure.
double StrToFloat(std::string_view text, const RegionalSettings& settings);
// "'%s' is not a valid integer value" on failure.
int32_t StrToInt(std::string_view text);

// Display forms used by the grids.
std::string DateToStr(const CivilDate& date, const RegionalSettings& settings);
std::string FloatToStr(double value, const RegionalSettings& settings);

}  // namespace platform
