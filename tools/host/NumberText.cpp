#include "NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace qm::host
{
namespace
{
    /** Exponents and decimals are counted up to this, far beyond the powers of ten of a double (about
        308 either way), which the value has then left. */
    constexpr int largestCountedExponent = 9999;

    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    bool isBlank (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    /** The nearest double to a text that the grammar has taken: strtod reads exactly that grammar,
        in the C locale whatever the process's locale says the decimal point is. */
    double valueOf (std::string_view number)
    {
        static const locale_t cLocale = ::newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
        const std::string text (number);

        if (cLocale == static_cast<locale_t> (nullptr))
            return std::strtod (text.c_str(), nullptr);

        return ::strtod_l (text.c_str(), nullptr, cLocale);
    }
} // namespace

std::optional<LeadingNumber> readLeadingNumber (std::string_view text)
{
    size_t p = 0;

    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;

    size_t digits = 0;
    int decimals = 0;
    bool seenPoint = false;

    for (; p < text.size() && (isDigit (text[p]) || (text[p] == '.' && ! seenPoint)); ++p)
    {
        if (text[p] == '.')
            seenPoint = true;
        else
        {
            ++digits;

            if (seenPoint)
                decimals = std::min (decimals + 1, largestCountedExponent);
        }
    }

    if (digits == 0)
        return std::nullopt;

    // An exponent ("1e3", "1.5e-2") is part of the number when digits follow its sign.
    int exponent = 0;

    if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
    {
        auto q = p + 1;
        const auto negative = q < text.size() && text[q] == '-';

        if (q < text.size() && (text[q] == '+' || text[q] == '-'))
            ++q;

        if (q < text.size() && isDigit (text[q]))
        {
            for (; q < text.size() && isDigit (text[q]); ++q)
                exponent = std::min (exponent * 10 + (text[q] - '0'), largestCountedExponent);

            exponent = negative ? -exponent : exponent;
            p = q;
        }
    }

    LeadingNumber number;
    number.value = valueOf (text.substr (0, p));
    number.length = p;
    number.lastDigitPower = exponent - decimals;
    return number;
}

std::optional<double> readWholeNumber (std::string_view text)
{
    const auto first = std::find_if_not (text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not (text.rbegin(), text.rend(), isBlank).base();

    if (first >= last)
        return std::nullopt;

    const auto trimmed = text.substr (static_cast<size_t> (first - text.begin()), static_cast<size_t> (last - first));
    const auto number = readLeadingNumber (trimmed);

    if (! number.has_value() || number->length != trimmed.size())
        return std::nullopt;

    return number->value;
}

} // namespace qm::host
