/*
 * Converts typed text to dates and numbers and formats them back, using the separators and field
 * order of the RegionalSettings passed in. A parser has to consume its whole text; otherwise it
 * throws EConvertError through ThrowConvert, quoting the text as given. StrToDate leaves the work
 * to ScanDate, which moves a DateScanner over the text. StrToFloat checks the syntax itself,
 * rewrites the number in C-locale form and hands it to ParseCFloat.
 */
#include "platform/regional.h"

#include <QLocale>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/errors.h"

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[noreturn]] void ThrowConvert(std::string_view text, const char* what) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid ";
    message += what;
    throw EConvertError(message);
}

// ---- StrToDate ---------------------------------------------------------------

struct DateScanner {
    std::string_view s;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }

    // Blanks, then digits while the value so far is below 1000. `chars` is the
    // number of digits written (leading zeros included).
    bool Number(int& value, int& chars) {
        // Unlike in Char, these blanks stay consumed even when no digit follows.
        SkipBlanks();
        size_t i = pos;
        int n = 0;
        // The limit is tested before each digit, so the value stays at or below 9999. "20245"
        // gives 2024 and leaves the "5", which the caller's next check refuses. Leading zeros
        // don't count towards it: "00012" gives 12 with five characters.
        while (i < s.size() && IsDigit(s[i]) && n < 1000) {
            n = n * 10 + (s[i] - '0');
            ++i;
        }
        if (i == pos) return false;
        chars = static_cast<int>(i - pos);
        value = n;
        pos = i;
        return true;
    }

    // Blanks, then the character; on failure nothing is consumed.
    bool Char(char c) {
        size_t i = pos;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i < s.size() && s[i] == c) {
            pos = i + 1;
            return true;
        }
        return false;
    }
};

// Writes `out` only on success. Two numbers are required and the third is optional; the settings'
// order decides which of them is the day, month or year.
bool ScanDate(std::string_view text, const RegionalSettings& settings, int currentYear, CivilDate& out) {
    DateScanner sc{text};
    const char sep = settings.dateSeparator;
    const DateOrder order = settings.Order();
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.Number(n1, l1) && sc.Char(sep) && sc.Number(n2, l2))) return false;
    int y = 0, m = 0, d = 0;
    bool three = false, sepAfterLast = false;
    if (sc.Char(sep)) {
        // A separator after the second number: a third number, or else the
        // one separator that may follow the last number.
        if (sc.Number(n3, l3)) {
            three = true;
        } else {
            // Remembered so that a second closing separator is not accepted: "12.5." passes,
            // "12.5.." does not.
            sepAfterLast = true;
        }
    }
    if (three) {
        int yearLen = 0;
        switch (order) {
            case DateOrder::MonthDayYear: y = n3; yearLen = l3; m = n1; d = n2; break;
            case DateOrder::DayMonthYear: y = n3; yearLen = l3; m = n2; d = n1; break;
            case DateOrder::YearMonthDay: y = n1; yearLen = l1; m = n2; d = n3; break;
        }
        // The digits written decide, not the value, so "0024" stays the year 24. A short year
        // falls in the hundred years starting 50 years before the current one. With 2024 the base
        // is 1974: "80" becomes 1980, while "30" first becomes 1930, lies below the base and moves
        // to 2030.
        if (yearLen <= 2) {
            const int centuryBase = currentYear - 50;
            y += centuryBase / 100 * 100;
            if (y < centuryBase) y += 100;
        }
    } else {
        y = currentYear;
        // Two numbers hold no year, so a year-first order reads them as month and day, just like a
        // month-first one.
        if (order == DateOrder::DayMonthYear) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    if (!sepAfterLast) sc.Char(sep);
    sc.SkipBlanks();
    // Anything left over, such as a fifth digit or a time of day, makes the whole text invalid.
    if (sc.pos != text.size()) return false;
    if (!IsValidDate(y, m, d)) return false;
    out = CivilDate{y, m, d};
    return true;
}

// ---- StrToFloat --------------------------------------------------------------

// Parses the C-locale form in [first, last) (already validated) exactly.
// Returns false on overflow; an underflow gives a signed zero.
bool ParseCFloat(const char* first, const char* last, double& value) {
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The conversion must reach `last`; a partial match is not out of range, so the next line
    // refuses it.
    if (ec == std::errc() && ptr == last) return std::isfinite(value);
    if (ec != std::errc::result_out_of_range) return false;
    // Out of range: overflow or underflow? The decimal exponent of the first
    // non-zero digit tells (a value out of range has one far above or below 0).
    const char* p = first;
    const bool negative = *p == '-';
    if (negative) ++p;
    long long lead = 0;  // position of the first significant digit relative to the point
    bool seenPoint = false, found = false;
    long long intDigits = 0, fracZeros = 0;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        if (!found) {
            if (*p != '0') {
                found = true;
                // Counting starts at the first non-zero digit, so leading zeros before the point
                // add nothing.
                if (!seenPoint) intDigits = 1;
            } else if (seenPoint) {
                ++fracZeros;
            }
        } else if (!seenPoint) {
            ++intDigits;
        }
    }
    // The value is 0.ddd times ten to the power `lead`, before the written exponent: 123.4 gives 3
    // and 0.00123 gives -2.
    lead = intDigits > 0 ? intDigits : -fracZeros;
    long long exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = false;
        if (*p == '+' || *p == '-') expNegative = *p++ == '-';
        for (; p < last; ++p) {
            // Growth stops once the exponent reaches a billion, so a very long run of digits
            // cannot overflow the 64-bit sum below.
            if (exponent < 1'000'000'000LL) exponent = exponent * 10 + (*p - '0');
        }
        if (expNegative) exponent = -exponent;
    }
    // For "1e400" the sum is 1 + 400, an overflow; for "1e-400" it is 1 - 400, which becomes zero.
    if (lead + exponent > 0) return false;  // overflow
    value = negative ? -0.0 : 0.0;
    return true;
}

// ---- FloatToStr --------------------------------------------------------------

void AppendInt(std::string& out, int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Zeros go in front up to `width`; a longer number is written whole, never cut.
void AppendPadded(std::string& out, int value, int width) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (int n = static_cast<int>(r.ptr - buf); n < width; ++n) out += '0';
    out.append(buf, r.ptr);
}

}  // namespace

DateOrder RegionalSettings::Order() const {
    for (char c : shortDateFormat) {
        switch (c) {
            case 'd': case 'D': return DateOrder::DayMonthYear;
            case 'm': case 'M': return DateOrder::MonthDayYear;
            case 'y': case 'Y': case 'e': case 'E': return DateOrder::YearMonthDay;
            default: break;
        }
    }
    return DateOrder::MonthDayYear;
}

RegionalSettings RegionalSettings::FromEnvironment() {
    const QLocale locale = QLocale::system();
    RegionalSettings settings;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    settings.shortDateFormat = format.toUtf8().toStdString();
    // The first character that is neither a letter nor a quote; characters
    // outside ASCII (such as the bidirectional marks of some formats) cannot be
    // a one-byte separator and are passed over.
    settings.dateSeparator = '/';
    // "dd.MM.yyyy" gives '.' and "M/d/yy" gives '/'; a format without a usable character keeps the
    // '/' set above.
    for (QChar ch : format) {
        if (ch.isLetter() || ch == u'\'' || ch == u'"' || ch.unicode() >= 0x80) continue;
        settings.dateSeparator = static_cast<char>(ch.unicode());
        break;
    }
    const QString point = locale.decimalPoint();
    settings.decimalSeparator = '.';
    // The separator must fit in one char, so a point that is outside ASCII, a blank or a control
    // character leaves '.' in place.
    if (!point.isEmpty() && point.at(0).unicode() < 0x80 && point.at(0).unicode() > 0x20)
        settings.decimalSeparator = static_cast<char>(point.at(0).unicode());
    return settings;
}

RegionalSettings RegionalSettings::Romanian() { return RegionalSettings{"dd.MM.yyyy", '.', ','}; }

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

CivilDate StrToDate(std::string_view text, const RegionalSettings& settings, int currentYear) {
    CivilDate date;
    if (!ScanDate(text, settings, currentYear, date)) ThrowConvert(text, "date");
    return date;
}

double StrToFloat(std::string_view text, const RegionalSettings& settings) {
    const char sep = settings.decimalSeparator;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    // A plus is only skipped, because std::from_chars accepts a leading minus but no leading plus.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t mantissaBegin = i;
    size_t digits = 0;
    bool point = false;
    size_t pointAt = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            ++digits;
        } else if (c == sep && !point) {
            point = true;
            pointAt = i;
        } else {
            break;
        }
    }
    // Catches empty text, a lone sign and a lone separator.
    if (digits == 0) ThrowConvert(text, "floating point value");
    const size_t mantissaEnd = i;
    size_t expBegin = i, expEnd = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        expBegin = i++;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t expDigits = i;
        while (i < n && IsDigit(text[i])) ++i;
        // An exponent letter needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == expDigits) ThrowConvert(text, "floating point value");
        expEnd = i;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) ThrowConvert(text, "floating point value");

    // The C-locale form: [-]digits[.digits][e[sign]digits].
    const size_t length = (negative ? 1 : 0) + (mantissaEnd - mantissaBegin) + (expEnd - expBegin);
    std::array<char, 128> stack;
    std::string heap;
    char* buf = stack.data();
    // Ordinary input fits the stack array; only a number longer than 128 characters allocates.
    if (length > stack.size()) {
        heap.resize(length);
        buf = heap.data();
    }
    char* p = buf;
    if (negative) *p++ = '-';
    std::memcpy(p, text.data() + mantissaBegin, mantissaEnd - mantissaBegin);
    // The separator is replaced in the copy, at its offset within the mantissa, since
    // std::from_chars knows only '.'.
    if (point) p[pointAt - mantissaBegin] = '.';
    p += mantissaEnd - mantissaBegin;
    std::memcpy(p, text.data() + expBegin, expEnd - expBegin);
    p += expEnd - expBegin;

    double value = 0;
    // After the checks above only an overflow should fail here; a number too small for a double
    // comes back as zero.
    if (!ParseCFloat(buf, p, value)) ThrowConvert(text, "floating point value");
    return value;
}

int32_t StrToInt(std::string_view text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t digitsBegin = i;
    int64_t value = 0;
    for (; i < n && IsDigit(text[i]); ++i) {
        // Once the value passes 2147483648 further digits are read but not added, so int64_t
        // cannot overflow and the range check below still fails. That bound itself may still grow
        // by one digit.
        if (value <= 2147483648LL) value = value * 10 + (text[i] - '0');
    }
    // Leading blanks and tabs were skipped, but a trailing blank is refused here, unlike in
    // StrToFloat.
    if (i == digitsBegin || i != n) ThrowConvert(text, "integer value");
    if (negative) value = -value;
    // Tested after the sign is applied, because "-2147483648" is valid and "2147483648" is not.
    if (value < INT32_MIN || value > INT32_MAX) ThrowConvert(text, "integer value");
    return static_cast<int32_t>(value);
}

// Walks the format once, replacing runs of d, M and y and copying the rest. For 5 March 2024,
// "dd.MM.yyyy" gives "05.03.2024" and "d/M/yy" gives "5/3/24".
std::string DateToStr(const CivilDate& date, const RegionalSettings& settings) {
    const std::string& f = settings.shortDateFormat;
    std::string out;
    out.reserve(f.size() + 4);
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '\'') {
            // Quoted literal; '' stands for one quote.
            if (i + 1 < f.size() && f[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            // Copies up to the closing quote; if there is none, the rest of the format is literal
            // text.
            ++i;
            while (i < f.size()) {
                if (f[i] == '\'') {
                    if (i + 1 < f.size() && f[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += f[i++];
            }
            continue;
        }
        // Separators go out unchanged, and so do the bytes of UTF-8 characters outside ASCII, one
        // at a time.
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        // The length of the run selects the form. A run with no form here, such as "MMMM", is
        // copied as it stands.
        size_t run = 1;
        while (i + run < f.size() && f[i + run] == c) ++run;
        if (c == 'd' && run == 1) AppendInt(out, date.day);
        else if (c == 'd' && run == 2) AppendPadded(out, date.day, 2);
        else if (c == 'M' && run == 1) AppendInt(out, date.month);
        else if (c == 'M' && run == 2) AppendPadded(out, date.month, 2);
        else if (c == 'y' && run == 2) AppendPadded(out, date.year % 100, 2);
        else if (c == 'y' && run == 4) AppendPadded(out, date.year, 4);
        else out.append(f, i, run);
        i += run;
    }
    return out;
}

std::string FloatToStr(double value, const RegionalSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Also catches negative zero, which therefore loses its sign.
    if (value == 0) return "0";

    // d.dddddddddddddde[+-]x: the value rounded to 15 significant digits.
    char buf[64];
    // A precision of 14 means one digit before the point and 14 after it, so the 15 digits fit the
    // array below.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[16];
    int count = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (IsDigit(*p)) digits[count++] = *p;
    int exponent = 0;
    // The exponent is written with a sign, as in "e+03", and std::from_chars would reject the
    // plus.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;

    const char sep = settings.decimalSeparator;
    std::string out;
    out.reserve(24);
    if (negative) out += '-';
    // Values from 0.00001 up to, but not including, 1e15 after rounding are written without an
    // exponent.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            // Zeros dropped from the end are put back up to the units place: 1200 has the digits
            // "12" and exponent 3, which gives "1200".
            for (int k = 0; k <= exponent; ++k) out += k < count ? digits[k] : '0';
            if (count > exponent + 1) {
                out += sep;
                out.append(digits + exponent + 1, digits + count);
            }
        } else {
            out += '0';
            out += sep;
            // For 0.00012 the exponent is -4, so three zeros stand between the separator and "12".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits, digits + count);
        }
    } else {
        out += digits[0];
        if (count > 1) {
            out += sep;
            out.append(digits + 1, digits + count);
        }
        // The exponent carries a sign only when negative: 1.5e20 gives "1,5E20" under a decimal
        // comma, and 1e-7 gives "1E-7".
        out += 'E';
        AppendInt(out, exponent);
    }
    return out;
}

}  // namespace platform
