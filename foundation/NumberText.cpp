/*
 * Formats and parses decimal numbers with std::to_chars and std::from_chars, which ignore the
 * process locale, so the decimal separator is a point. The format functions share formatWith,
 * which spells NaN and infinities itself and turns a conversion error into "0"; the QString forms
 * wrap the ASCII ones. leadingInt accumulates digits itself, while leadingReal copies the accepted
 * prefix of the text into an ASCII string and hands only that to from_chars, so trailing text and
 * a leading plus never reach it.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText {

namespace {

std::string formatWith(double value, std::chars_format format, int precision)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Room for any fixed-format double with six decimals: the largest double has 309 integer
    // digits, plus sign, point and decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        return "0";
    std::string text(buffer, result.ptr);
    if (format == std::chars_format::general) {
        // printf writes exponents with at least two digits ("1e+06").
        const auto e = text.find('e');
        if (e != std::string::npos && e + 2 < text.size() + 1) {
            // Counts the exponent digits after 'e' and its sign: in "1e+6" the e is at 1 and 4 - 3
            // = 1 digit follows, so a "0" goes in at index 3, giving "1e+06".
            const std::size_t digits = text.size() - (e + 2);
            if (digits == 1)
                text.insert(e + 2, "0");
        }
    }
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

qsizetype skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::string formatGAscii(double value)
{
    return formatWith(value, std::chars_format::general, 6);
}

std::string formatFAscii(double value)
{
    return formatWith(value, std::chars_format::fixed, 6);
}

std::string formatExactAscii(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

QString formatExact(float value)
{
    return QString::fromLatin1(formatExactAscii(value));
}

QString formatG(double value)
{
    return QString::fromLatin1(formatGAscii(value));
}

QString formatF(double value)
{
    return QString::fromLatin1(formatFAscii(value));
}

QString formatInt(std::int64_t value)
{
    return QString::number(value);
}

std::int32_t leadingInt(QStringView text, bool* found)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    bool any = false;
    // Digits stop growing at 2^31, one past INT32_MAX, so the int64 never overflows and a negative
    // text can still reach INT32_MIN: "-99999999999" caps at 2147483648 and negates to
    // -2147483648.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        any = true;
        value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'), limit);
    }
    if (found)
        *found = any;
    if (!any)
        return 0;
    if (negative)
        return std::int32_t(-value);
    // Positive values clamp one lower: "3000000000" gives 2147483647.
    return std::int32_t(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

double leadingReal(QStringView text, bool* found)
{
    qsizetype i = skipBlanks(text);
    std::string ascii;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    bool mantissaDigits = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        ascii += char(text[i].unicode());
        mantissaDigits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ascii += '.';
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            ascii += char(text[i].unicode());
            mantissaDigits = true;
        }
    }
    // A sign or point alone, such as "-.", is no number: found is false and the result 0.
    if (!mantissaDigits) {
        if (found)
            *found = false;
        return 0.0;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            exponent += char(text[j].unicode());
            ++j;
        }
        bool exponentDigits = false;
        for (; j < text.size() && isDigit(text[j]); ++j) {
            // Exponents beyond any double saturate the same way; keep the text short.
            if (exponent.size() < 8)
                exponent += char(text[j].unicode());
            exponentDigits = true;
        }
        // An 'e' without digits is left unread: "2e+" reads as 2.
        if (exponentDigits)
            ascii += exponent;
    }
    // A bare leading point gets a zero, so ".5" becomes "0.5"; a signed "-.5" is passed on as it
    // is.
    if (ascii.size() > 1 && ascii.front() == '.')
        ascii.insert(0, "0");
    if (found)
        *found = true;
    double value = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: decide between overflow and underflow.
        const bool negative = ascii.front() == '-';
        const auto e = ascii.find('e');
        // The exponent sign decides: "1e-999" is too small and gives a zero with the text's sign,
        // while "1e999", or a huge mantissa with no exponent, gives the largest double with the
        // text's sign.
        const bool tiny = e != std::string::npos && ascii[e + 1] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

float saturatedFloat(double value, float fallback)
{
    // NaN would pass std::clamp unchanged, so it is caught first; infinities clamp to the largest
    // float.
    if (std::isnan(value))
        return fallback;
    constexpr double maxFloat = std::numeric_limits<float>::max();
    return float(std::clamp(value, -maxFloat, maxFloat));
}

float leadingFloat(QStringView text, bool* found)
{
    // leadingReal can return up to the largest double, which saturatedFloat clamps to the largest
    // float: "1e300" gives about 3.4e38.
    return saturatedFloat(leadingReal(text, found));
}

} // namespace NumberText
