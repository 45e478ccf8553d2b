#pragma once

#include <optional>
#include <string_view>

namespace qm::host
{
/** The one reader of numbers that quillhost takes from outside: its options (--rate, --block,
    --seconds, --width, --tone), the values of --set and the environment's QUILLHOST_OPEN_CPU_SECONDS.
    The framework's readers stop where the number stops ("48000-1" is 48000) and overflow their
    exponent on "1e99999999999"; this one reads the whole text or nothing.

    A number is written in ASCII: a sign (+ or -) or none, decimal digits with at most one point and
    at least one digit (".5" and "5." are numbers, "." is none), and an exponent or none: "e" or "E",
    a sign or none, and at least one digit. Nothing else: no blanks inside, no hexadecimal, no "inf"
    or "nan", no digits of other scripts.

    The value is the double nearest the decimal number (strtod in the C locale). A number too large
    for a double reads as infinity of its sign, which lies outside the range of every option and
    parameter; one too small reads as zero or a subnormal, as strtod gives it.
*/
struct LeadingNumber
{
    double value = 0.0;
    /** How many bytes of the text the number takes. */
    size_t length = 0;
    /** The power of ten of the number's last digit: -2 for "1.25" and "25e-2", 3 for "1e3"; the
        exponent is counted up to a bound far beyond a double's (about 308), so a longer exponent
        gives that bound. */
    int lastDigitPower = 0;
};

/** The number at the start of the text, and how far it reaches; nothing when the text does not
    start with one (a unit or a word may follow it: "1.2 kHz"). An "e" not followed by an exponent's
    digits is no part of the number. */
std::optional<LeadingNumber> readLeadingNumber (std::string_view text);

/** The value of a text that is a number and nothing else, blanks (ASCII white space) around it
    aside; nothing for any other text. */
std::optional<double> readWholeNumber (std::string_view text);

} // namespace qm::host
