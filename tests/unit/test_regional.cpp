// The platform's conversions of text to a date, a floating-point number and
// an integer under explicit regional settings, with their failure
// messages, and the grids' display forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/regional.h"

namespace platform {
namespace {

// Supplies the test name from a case's own name field. GoogleTest requires these names to be
// unique within one instantiation and made of letters, digits and underscores, which is why the
// cases are called "Month13" and not "1.13.2024".
std::string CaseName(const std::string& name) { return name; }

// a, then n times c, then b (built by appending: GCC 12 at -O3 warns falsely
// about operator+ on a literal and a temporary string).
std::string Repeat(const char* a, size_t n, char c, const char* b) {
    std::string s = a;
    s.append(n, c);
    s += b;
    return s;
}

// The fields of the settings that follow are, in order, the short date format, the date separator
// and the decimal separator. The Romanian settings are also the default of the case helpers below.
const RegionalSettings kRomanian = RegionalSettings::Romanian();
// Month first. The date cases use it to show that the same digits are read in another order: "1/5"
// is 5 January here, while "5.1" is 5 January under the Romanian settings.
const RegionalSettings kSlashMdy{"M/d/yyyy", '/', '.'};
const RegionalSettings kDashYmd{"yyyy-MM-dd", '-', ','};
// Uses the point both between the parts of a date and as the decimal separator. Only the number
// tests take it, as the counterpart to the Romanian decimal comma.
const RegionalSettings kPointDmy{"dd.MM.yyyy", '.', '.'};

// ---- Romanian settings and the date order --------------------------------------

TEST(RegionalSettingsTest, RomanianIsDayMonthYearWithPointAndDecimalComma) {
    const RegionalSettings r = RegionalSettings::Romanian();
    EXPECT_EQ(r.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(r.dateSeparator, '.');
    EXPECT_EQ(r.decimalSeparator, ',');
    EXPECT_EQ(r.Order(), DateOrder::DayMonthYear);
}

// Only bounds are checked, because the value depends on the clock. The date cases pass the current
// year as an argument, so their results stay the same from year to year.
TEST(RegionalSettingsTest, CurrentYearIsPlausible) {
    const int year = CurrentYear();
    EXPECT_GE(year, 2024);
    EXPECT_LE(year, 9999);
}

struct OrderCase {
    std::string name;
    std::string format;
    DateOrder order;
};

class DateOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The first d, m, y or e in the format, in either case, decides the order; e counts as a year
// letter. Other letters are passed over, so "gg yyyy/M/d" is year first. With no such letter, as
// in "gg/x" or an empty format, the order is month, day, year.
TEST_P(DateOrderTest, FirstOrderLetterDecides) {
    RegionalSettings s;
    s.shortDateFormat = GetParam().format;
    EXPECT_EQ(s.Order(), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DateOrderTest,
    ::testing::Values(OrderCase{"RomanianDMY", "dd.MM.yyyy", DateOrder::DayMonthYear},
                      OrderCase{"UsMDY", "M/d/yy", DateOrder::MonthDayYear},
                      OrderCase{"IsoYMD", "yyyy-MM-dd", DateOrder::YearMonthDay},
                      OrderCase{"UpperD", "DD/MM/YYYY", DateOrder::DayMonthYear},
                      OrderCase{"LowerM", "mm/dd/yyyy", DateOrder::MonthDayYear},
                      OrderCase{"UpperY", "YYYY.MM.DD", DateOrder::YearMonthDay},
                      OrderCase{"LowerE", "ee/MM/dd", DateOrder::YearMonthDay},
                      OrderCase{"UpperE", "E/M/d", DateOrder::YearMonthDay},
                      OrderCase{"LeadingOtherLetters", "gg yyyy/M/d", DateOrder::YearMonthDay},
                      OrderCase{"NoOrderLetter", "gg/x", DateOrder::MonthDayYear},
                      OrderCase{"Empty", "", DateOrder::MonthDayYear}),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- StrToDate -----------------------------------------------------------------

struct DateCase {
    std::string name;
    std::string text;
    RegionalSettings settings;
    // Completes a date given as two numbers and places the window for years of one or two digits.
    int currentYear;
    std::optional<CivilDate> expected;  // nullopt: refused
};

class StrToDateTest : public ::testing::TestWithParam<DateCase> {};

// Runs accepted and refused texts through one body. A refusal must be an EConvertError; an
// exception of another type is not caught here, and GoogleTest reports it as a failure.
TEST_P(StrToDateTest, Converts) {
    const DateCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(StrToDate(c.text, c.settings, c.currentYear), *c.expected);
    } else {
        try {
            const CivilDate d = StrToDate(c.text, c.settings, c.currentYear);
            // ADD_FAILURE does not throw, so the handler below is not entered by it. The date is
            // printed to show how the text was misread.
            ADD_FAILURE() << "accepted as " << d.year << "-" << d.month << "-" << d.day;
        } catch (const EConvertError& e) {
            // The message must quote the text as it was passed in, including spaces and control
            // characters such as the tab in "5.1.2024\t".
            EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid date");
        }
    }
}

// Builds a case that must give date d. The year 2026 is the default, so "5.1" becomes 5 January
// 2026 unless a case says otherwise.
DateCase Ok(std::string name, std::string text, CivilDate d, const RegionalSettings& s = kRomanian,
            int currentYear = 2026) {
    return DateCase{std::move(name), std::move(text), s, currentYear, d};
}
// Builds a case that must be refused. The year still matters: "29.2" is refused under the default
// 2026, a common year, but accepted under 2028.
DateCase Bad(std::string name, std::string text, const RegionalSettings& s = kRomanian, int currentYear = 2026) {
    return DateCase{std::move(name), std::move(text), s, currentYear, std::nullopt};
}

// Years of one or two characters fall in the hundred years that start 50 before the current one.
// For 2026 that is 1976 to 2075, so "76" gives 1976 and "75" gives 2075; for 2000 it is 1950 to
// 2049. The length as written decides: "076" is the year 76. Spaces may surround numbers and one
// separator may trail, but tabs, a second trailing separator and a sign are refused. Full years
// run from 1 to 9999.
INSTANTIATE_TEST_SUITE_P(
    Romanian, StrToDateTest,
    ::testing::Values(
        Ok("Padded", "05.01.2024", {2024, 1, 5}), Ok("Unpadded", "5.1.2024", {2024, 1, 5}),
        Ok("TrailingSeparator", "5.1.2024.", {2024, 1, 5}),
        Ok("SpacesEverywhere", "  5 . 1 .  2024  ", {2024, 1, 5}),
        Ok("SpacesAfterTrailingSeparator", "5.1.2024 . ", {2024, 1, 5}),
        Ok("TwoNumbersDayMonth", "5.1", {2026, 1, 5}), Ok("TwoNumbersSpaces", " 31 . 12 ", {2026, 12, 31}),
        Ok("TwoNumbersTrailingSeparator", "5.1.", {2026, 1, 5}),
        Ok("TwoNumbersLeapDayInCurrentLeapYear", "29.2", {2028, 2, 29}, kRomanian, 2028),
        Bad("TwoNumbersLeapDayInCurrentCommonYear", "29.2"),
        Ok("TwoDigitYearLowEdge", "5.1.76", {1976, 1, 5}), Ok("TwoDigitYearHighEdge", "5.1.75", {2075, 1, 5}),
        Ok("TwoDigitYearCurrent", "5.1.26", {2026, 1, 5}), Ok("TwoDigitYear99", "5.1.99", {1999, 1, 5}),
        Ok("TwoDigitYear00", "5.1.00", {2000, 1, 5}), Ok("OneDigitYear", "5.1.0", {2000, 1, 5}),
        Ok("OneDigitYear7", "5.1.7", {2007, 1, 5}),
        Ok("WindowOtherCentury50", "1.1.50", {1950, 1, 1}, kRomanian, 2000),
        Ok("WindowOtherCentury49", "1.1.49", {2049, 1, 1}, kRomanian, 2000),
        Ok("ThreeCharacterYearNotWindowed", "5.1.076", {76, 1, 5}),
        Ok("FourDigitZeroPaddedYear", "5.1.0005", {5, 1, 5}),
        Ok("LeadingZerosNotCountedInDay", "00005.01.2024", {2024, 1, 5}),
        Ok("LeadingZerosYear", "1.1.000002024", {2024, 1, 1}), Ok("FirstDay", "1.1.0001", {1, 1, 1}),
        Ok("LastDay", "31.12.9999", {9999, 12, 31}), Ok("LeapDay2024", "29.02.2024", {2024, 2, 29}),
        Ok("LeapDay2000", "29.2.2000", {2000, 2, 29}), Bad("NoLeapDay2023", "29.02.2023"),
        Bad("NoLeapDay1900", "29.02.1900"), Bad("February31", "31.02.2024"), Bad("April31", "31.4.2024"),
        Bad("Month13", "1.13.2024"), Bad("Month0", "1.0.2024"), Bad("Day0", "0.1.2024"),
        Bad("Year0", "1.1.0000"), Bad("Year0ThreeDigits", "1.1.000"), Bad("Year10000", "1.1.10000"),
        Bad("FiveDigitDay", "10000.1.2024"), Bad("FiveDigitMonth", "1.10000.2024"),
        Bad("SlashUnderPointSettings", "5/1/2024"), Bad("MixedSeparators", "5.1/2024"), Bad("Empty", ""),
        Bad("OnlySpaces", "   "), Bad("OneNumber", "5"), Bad("OneNumberSeparator", "5."),
        Bad("LeadingSeparator", ".5.1.2024"), Bad("EmptyNumber", "5..2024"),
        Bad("TwoTrailingSeparators", "5.1.2024.."), Bad("FourNumbers", "5.1.2024.1"),
        Bad("TrailingText", "5.1.2024x"), Bad("TrailingTab", "5.1.2024\t"), Bad("LeadingTab", "\t5.1.2024"),
        Bad("Sign", "-5.1.2024"), Bad("Letters", "a.1.2024"), Bad("SpaceSeparated", "5 1 2024"),
        Bad("TimeAfterDate", "5.1.2024 10:00")),
    [](const auto& info) { return CaseName(info.param.name); });

// The settings alone fix order and separator; no other reading is tried. "31/12/2024" fails month
// first because there is no month 31, and "05-01-2024" fails year first because 2024 would be the
// day. Two numbers under a year-first format are month and day, so "1-5" is 5 January.
INSTANTIATE_TEST_SUITE_P(
    OtherSettings, StrToDateTest,
    ::testing::Values(Ok("SlashMdy", "1/5/2024", {2024, 1, 5}, kSlashMdy),
                      Ok("SlashMdyTwoNumbersMonthFirst", "1/5", {2026, 1, 5}, kSlashMdy),
                      Ok("SlashMdyTwoDigitYear", "12/31/75", {2075, 12, 31}, kSlashMdy),
                      Bad("SlashMdyDayAsMonth", "31/12/2024", kSlashMdy),
                      Bad("SlashMdyPointRefused", "1.5.2024", kSlashMdy),
                      Bad("SlashMdyPointTwoNumbersRefused", "1.5", kSlashMdy),
                      Ok("DashYmd", "2024-01-05", {2024, 1, 5}, kDashYmd),
                      Ok("DashYmdTwoDigitYearFirst", "24-1-5", {2024, 1, 5}, kDashYmd),
                      Ok("DashYmdTwoNumbersMonthFirst", "1-5", {2026, 1, 5}, kDashYmd),
                      Bad("DashYmdDayFirstRefused", "05-01-2024", kDashYmd),
                      Bad("DashYmdSlashRefused", "2024/01/05", kDashYmd)),
    [](const auto& info) { return CaseName(info.param.name); });

// The parser skips the outer spaces, but the message keeps them. The date itself is impossible, so
// the refusal does not come from the spaces.
TEST(StrToDateMessageTest, MessageQuotesTextExactlyAsPassed) {
    try {
        StrToDate(" 31.02.2024 ", kRomanian, 2026);
        // FAIL ends the test function at once, so an accepted text cannot pass unnoticed.
        FAIL() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "' 31.02.2024 ' is not a valid date");
    }
}

// ---- StrToFloat ----------------------------------------------------------------

struct FloatCase {
    // Serves accepted and refused texts alike; an empty expected value selects the check of the
    // message.
    std::string name;
    std::string text;
    RegionalSettings settings;
    std::optional<double> expected;  // nullopt: refused; compared bit for bit
};

class StrToFloatTest : public ::testing::TestWithParam<FloatCase> {};

// Copies the representation with memcpy, because reading a double through an integer pointer is
// undefined behaviour. Comparing bits tells -0.0 from 0.0, which == treats as equal; the cases
// "-0" and "-1e-400" depend on that.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST_P(StrToFloatTest, Converts) {
    const FloatCase& c = GetParam();
    if (c.expected) {
        const double v = StrToFloat(c.text, c.settings);
        // The values are streamed as well, since a difference between two bit patterns is hard to
        // read as integers.
        EXPECT_EQ(Bits(v), Bits(*c.expected)) << v << " vs " << *c.expected;
    } else {
        try {
            const double v = StrToFloat(c.text, c.settings);
            ADD_FAILURE() << "accepted as " << v;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid floating point value");
        }
    }
}

// Builds a case that must convert to exactly v. The compiler rounds the literal to the nearest
// double, so StrToFloat has to round the text in the same way.
FloatCase FOk(std::string name, std::string text, double v, const RegionalSettings& s = kRomanian) {
    return FloatCase{std::move(name), std::move(text), s, v};
}
// Builds a case that must be refused with the message that quotes the text.
FloatCase FBad(std::string name, std::string text, const RegionalSettings& s = kRomanian) {
    return FloatCase{std::move(name), std::move(text), s, std::nullopt};
}

// Digits may be missing on one side of the comma but not on both: ",5" and "5," convert, "," does
// not. 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
// ...992. Underflow gives a zero that keeps its sign, while overflow is refused. The two long
// texts are exact ones: 1 with 199 zeros times 10^-199, and 10^-151 times 10^151. Group separators
// are refused, as are tabs, although outer spaces are allowed.
INSTANTIATE_TEST_SUITE_P(
    DecimalComma, StrToFloatTest,
    ::testing::Values(
        FOk("Comma", "12,5", 12.5), FOk("Integer", "12", 12.0), FOk("Zero", "0", 0.0), FOk("MinusZero", "-0", -0.0),
        FOk("LeadingComma", ",5", 0.5), FOk("TrailingComma", "5,", 5.0), FOk("Plus", "+12,5", 12.5),
        FOk("Minus", "-12,5", -12.5), FOk("SpacesAround", "   12,5   ", 12.5), FOk("SpaceBeforeSign", " -1", -1.0),
        FOk("ExponentUpper", "1E3", 1000.0), FOk("ExponentLower", "1e3", 1000.0),
        FOk("ExponentPlus", "1,5e+3", 1500.0), FOk("ExponentMinus", "15E-1", 1.5),
        FOk("ExponentLeadingZeros", "1e007", 1e7), FOk("ExponentAfterComma", "5,e2", 500.0),
        FOk("ExponentThenSpaces", "-2,5E-7  ", -2.5e-7), FOk("PointOneExact", "0,1", 0.1),
        FOk("PointThreeExact", "0,30000000000000004", 0.30000000000000004),
        FOk("MaxDouble", "1,7976931348623157e308", DBL_MAX), FOk("MinNormal", "2,2250738585072014E-308", DBL_MIN),
        FOk("HardRounding", "2,2250738585072011e-308", 2.2250738585072011e-308),
        FOk("Halfway", "9007199254740993", 9007199254740992.0),
        FOk("DenormalMin", "4,9406564584124654e-324", std::numeric_limits<double>::denorm_min()),
        FOk("UnderflowIsZero", "1e-400", 0.0), FOk("UnderflowNegativeZero", "-1e-400", -0.0),
        FOk("LeadingZeros", "0000012,50000", 12.5), FOk("ZeroHugeExponent", "0e999999", 0.0),
        FOk("LongMantissaHeapPath", Repeat("1", 199, '0', "E-199"), 1.0),
        FOk("LongFractionHeapPath", Repeat("0,", 150, '0', "1e151"), 1.0),
        FBad("Point", "12.5"), FBad("PointGroups", "1.234,5"), FBad("SpaceGroups", "1 234,5"),
        FBad("TwoCommas", "1,234,5"), FBad("Empty", ""), FBad("OnlySpaces", "    "), FBad("OnlySign", "+"),
        FBad("OnlyMinus", "-"), FBad("OnlyComma", ","), FBad("SignComma", "-,"), FBad("SpaceAfterSign", "- 5"),
        FBad("TwoSigns", "+-5"), FBad("ExponentWithoutDigits", "1E"), FBad("ExponentSignOnly", "1e+"),
        FBad("ExponentWithoutMantissa", "E3"), FBad("ExponentComma", "1e1,5"), FBad("SpaceInside", "12 ,5"),
        FBad("SpaceBeforeExponent", "1 e5"), FBad("TrailingText", "12,5x"), FBad("Tab", "\t12,5"),
        FBad("Overflow", "1e400"), FBad("NegativeOverflow", "-1e400"),
        FBad("OverflowJustAboveMax", "1,7976931348623159e308"),
        FBad("OverflowLongMantissa", Repeat("9", 400, '9', "")), FBad("Infinity", "inf"), FBad("NaN", "nan"),
        FBad("Hex", "0x10"), FBad("Currency", "12,5 lei")),
    [](const auto& info) { return CaseName(info.param.name); });

// The mirror image of the comma cases: "12.5" now converts and "12,5" is refused. The comma is not
// taken as a group separator either, so "1,234.5" fails.
INSTANTIATE_TEST_SUITE_P(DecimalPoint, StrToFloatTest,
                         ::testing::Values(FOk("Point", "12.5", 12.5, kPointDmy),
                                           FOk("PointExponent", "-1.25e-2", -0.0125, kPointDmy),
                                           FOk("LeadingPoint", " .5 ", 0.5, kPointDmy),
                                           FBad("Comma", "12,5", kPointDmy),
                                           FBad("CommaGroups", "1,234.5", kPointDmy),
                                           FBad("TwoPoints", "1.234.5", kPointDmy)),
                         [](const auto& info) { return CaseName(info.param.name); });

// The text is refused for its point, not for its spaces, and the message must still show both
// spaces.
TEST(StrToFloatMessageTest, MessageQuotesTextExactlyAsPassed) {
    try {
        StrToFloat(" 12.5 ", kRomanian);
        FAIL() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "' 12.5 ' is not a valid floating point value");
    }
}

// ---- StrToInt ------------------------------------------------------------------

struct IntCase {
    std::string name;
    std::string text;
    std::optional<int32_t> expected;
};

// StrToInt takes no regional settings, so these cases need only a text and a result.
class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

// Follows the same pattern as the date and float tests: compare the value, or demand an
// EConvertError with the integer wording.
TEST_P(StrToIntTest, Converts) {
    const IntCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(StrToInt(c.text), *c.expected);
    } else {
        try {
            const int32_t v = StrToInt(c.text);
            ADD_FAILURE() << "accepted as " << v;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid integer value");
        }
    }
}

// Blanks are treated unevenly: spaces and tabs may lead, but nothing may trail, so " 123" converts
// and "123 " does not. The limits are those of 32 bits, and -2147483648 is accepted although
// 2147483648 is not. It is the value that is limited and not the number of digits, as the
// 21-character text for 42 shows. Hexadecimal, decimal and exponent forms are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    ::testing::Values(IntCase{"Plain", "123", 123}, IntCase{"LeadingSpace", " 123", 123},
                      IntCase{"LeadingSpaces", "   7", 7}, IntCase{"LeadingTab", "\t7", 7},
                      IntCase{"Plus", "+5", 5}, IntCase{"Minus", "-5", -5}, IntCase{"SpaceThenSign", "  -5", -5},
                      IntCase{"Zero", "0", 0}, IntCase{"MinusZero", "-0", 0}, IntCase{"LeadingZeros", "000123", 123},
                      IntCase{"ManyLeadingZeros", "000000000000000000042", 42},
                      IntCase{"Max", "2147483647", INT32_MAX}, IntCase{"Min", "-2147483648", INT32_MIN},
                      IntCase{"TrailingSpace", "123 ", std::nullopt}, IntCase{"TrailingTab", "123\t", std::nullopt},
                      IntCase{"AboveMax", "2147483648", std::nullopt},
                      IntCase{"BelowMin", "-2147483649", std::nullopt},
                      IntCase{"Huge", "99999999999999999999", std::nullopt},
                      IntCase{"SignAlone", "-", std::nullopt}, IntCase{"PlusAlone", "+", std::nullopt},
                      IntCase{"Empty", "", std::nullopt}, IntCase{"OnlySpace", " ", std::nullopt},
                      IntCase{"SpaceAfterSign", "- 5", std::nullopt}, IntCase{"TwoSigns", "--5", std::nullopt},
                      IntCase{"Decimal", "1,5", std::nullopt}, IntCase{"DecimalPoint", "1.5", std::nullopt},
                      IntCase{"Exponent", "1e3", std::nullopt}, IntCase{"HexPrefix", "0x10", std::nullopt},
                      IntCase{"DollarHex", "$10", std::nullopt}, IntCase{"TrailingLetters", "12a", std::nullopt},
                      IntCase{"InnerSpace", "1 2", std::nullopt}),
    [](const auto& info) { return CaseName(info.param.name); });

// The trailing space is the very reason for the refusal, so a message without it would show an
// apparently valid number.
TEST(StrToIntMessageTest, TrailingSpaceIsInMessage) {
    try {
        StrToInt("123 ");
        FAIL() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'123 ' is not a valid integer value");
    }
}

// ---- FloatToStr ----------------------------------------------------------------

struct FloatTextCase {
    std::string name;
    double value;
    // Of the settings, these cases vary the decimal separator; the digits and the choice of
    // notation stay the same.
    RegionalSettings settings;
    std::string expected;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStrTest, Formats) {
    EXPECT_EQ(FloatToStr(GetParam().value, GetParam().settings), GetParam().expected);
}

// Builds a case in the order value, then text. Romanian settings are the default, so most expected
// texts have a comma.
FloatTextCase FT(std::string name, double v, std::string text, const RegionalSettings& s = kRomanian) {
    return FloatTextCase{std::move(name), v, s, std::move(text)};
}

// Values are rounded to 15 significant digits, which turns 0.30000000000000004 into "0,3". Fixed
// notation covers magnitudes from 0.00001 up to, but not including, 1E15; outside it the text has
// an E with no plus sign. The choice is made after rounding: 999999999999999.9 has 16 digits,
// rounds up to 10^15 and so becomes "1E15". Negative zero loses its sign. NaN and the infinities
// give words, which StrToFloat does not read back.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrTest,
    ::testing::Values(
        FT("Zero", 0.0, "0"), FT("NegativeZero", -0.0, "0"), FT("One", 1.0, "1"), FT("Hundred", 100.0, "100"),
        FT("TwelveAndAHalf", 12.5, "12,5"), FT("Negative", -12.5, "-12,5"), FT("PointOne", 0.1, "0,1"),
        FT("PointThreeNoise", 0.30000000000000004, "0,3"), FT("OneThird", 1.0 / 3, "0,333333333333333"),
        FT("TwoThirds", 2.0 / 3, "0,666666666666667"), FT("FifteenDigits", 123456789012345.0, "123456789012345"),
        FT("Fixed1e14", 1e14, "100000000000000"), FT("Scientific1e15", 1e15, "1E15"),
        FT("SixteenDigits", 1234567890123456.0, "1,23456789012346E15"),
        FT("RoundsUpToExponent15", 999999999999999.9, "1E15"), FT("Big", 1.5e20, "1,5E20"),
        FT("NegativeBig", -1.5e20, "-1,5E20"), FT("Fixed1e5Minus", 0.00001, "0,00001"),
        FT("Fixed12345e9", 0.0000123, "0,0000123"), FT("Scientific1eMinus6", 1e-6, "1E-6"),
        FT("ScientificNegativeSmall", -2.5e-7, "-2,5E-7"), FT("Huge", 1e300, "1E300"),
        FT("DenormalMin", 5e-324, "4,94065645841247E-324"), FT("MaxDouble", DBL_MAX, "1,79769313486232E308"),
        FT("NaN", std::numeric_limits<double>::quiet_NaN(), "NAN"),
        FT("Inf", std::numeric_limits<double>::infinity(), "INF"),
        FT("MinusInf", -std::numeric_limits<double>::infinity(), "-INF"),
        FT("PointSettings", 12.5, "12.5", kPointDmy), FT("PointSettingsScientific", 1.5e-7, "1.5E-7", kPointDmy)),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- DateToStr -----------------------------------------------------------------

struct DateTextCase {
    std::string name;
    CivilDate date;
    // Becomes the short date format of otherwise default settings.
    std::string format;
    std::string expected;
};

class DateToStrTest : public ::testing::TestWithParam<DateTextCase> {};

// Only the format is set; the separator fields keep their defaults. The expected texts
// nevertheless show the points, slashes and dashes of each format.
TEST_P(DateToStrTest, Formats) {
    RegionalSettings s;
    s.shortDateFormat = GetParam().format;
    EXPECT_EQ(DateToStr(GetParam().date, s), GetParam().expected);
}

// The number of letters sets the width: d gives 5 and dd gives 05, yy gives the last two digits
// (2005 becomes 05), and yyyy pads to four (5 becomes 0005). Text in single quotes is copied
// without the quotes, and a doubled quote stands for one, so 'o''clock' gives o'clock. MMM is not
// turned into a month name but copied as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateToStrTest,
    ::testing::Values(DateTextCase{"Romanian", {2024, 1, 5}, "dd.MM.yyyy", "05.01.2024"},
                      DateTextCase{"RomanianTwoDigits", {2024, 12, 31}, "dd.MM.yyyy", "31.12.2024"},
                      DateTextCase{"SmallYear", {5, 1, 5}, "dd.MM.yyyy", "05.01.0005"},
                      DateTextCase{"Us", {2024, 1, 5}, "M/d/yy", "1/5/24"},
                      DateTextCase{"UsYear2005", {2005, 11, 25}, "M/d/yy", "11/25/05"},
                      DateTextCase{"Iso", {2024, 1, 5}, "yyyy-MM-dd", "2024-01-05"},
                      DateTextCase{"HungarianSpaces", {2024, 1, 5}, "yyyy. MM. dd.", "2024. 01. 05."},
                      DateTextCase{"QuotedLiteral", {2024, 1, 5}, "d.MM.yy 'g'.", "5.01.24 g."},
                      DateTextCase{"EscapedQuote", {2024, 1, 5}, "dd 'o''clock' ''", "05 o'clock '"},
                      DateTextCase{"MonthNameLeftLiteral", {2024, 1, 5}, "d MMM yyyy", "5 MMM 2024"}),
    [](const auto& info) { return CaseName(info.param.name); });

// The dates are a leap day and both ends of the range. Year 1 survives because yyyy writes it as
// "0001": four characters keep it out of the two-digit window, so the 2026 passed here has no
// effect.
TEST(DateRoundTripTest, DateToStrReadsBackUnderRomanianSettings) {
    for (const CivilDate d : {CivilDate{2024, 2, 29}, CivilDate{1, 1, 1}, CivilDate{9999, 12, 31}}) {
        EXPECT_EQ(StrToDate(DateToStr(d, kRomanian), kRomanian, 2026), d);
    }
}

// Each value has at most 15 significant digits, so FloatToStr drops nothing and exact equality may
// be demanded. A value such as 0.30000000000000004 would come back as 0.3. 1.5e20 and 2.5e-7 take
// the path through the exponent form, the others through fixed notation.
TEST(FloatRoundTripTest, FifteenDigitValuesReadBack) {
    for (const double v : {12.5, -0.001, 123456.789, 1.5e20, 2.5e-7, 0.1}) {
        EXPECT_EQ(StrToFloat(FloatToStr(v, kRomanian), kRomanian), v);
    }
}

}  // namespace
}  // namespace platform
