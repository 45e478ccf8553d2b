#include "Utf8Text.h"

#include <cstdio>

namespace qm::host
{
namespace
{
    /** The length of the well-formed character at the start of the bytes, or 0 when none starts
        there (RFC 3629's table of well-formed byte sequences). */
    size_t characterLength (std::string_view bytes)
    {
        const auto byte = [&bytes] (size_t i)
        { return i < bytes.size() ? static_cast<unsigned char> (bytes[i]) : 0u; };
        const auto within = [&byte] (size_t i, unsigned int low, unsigned int high)
        { return byte (i) >= low && byte (i) <= high; };
        const auto continues = [&within] (size_t from, size_t to)
        {
            for (auto i = from; i < to; ++i)
                if (! within (i, 0x80, 0xbf))
                    return false;

            return true;
        };

        const auto lead = byte (0);

        if (lead < 0x80)
            return 1;

        if (lead >= 0xc2 && lead <= 0xdf)
            return continues (1, 2) ? 2 : 0;

        // The second byte's range rules out overlong forms (after E0 and F0), surrogates (after ED)
        // and code points above U+10FFFF (after F4).
        if (lead >= 0xe0 && lead <= 0xef)
        {
            const auto low = lead == 0xe0 ? 0xa0u : 0x80u, high = lead == 0xed ? 0x9fu : 0xbfu;
            return within (1, low, high) && continues (2, 3) ? 3 : 0;
        }

        if (lead >= 0xf0 && lead <= 0xf4)
        {
            const auto low = lead == 0xf0 ? 0x90u : 0x80u, high = lead == 0xf4 ? 0x8fu : 0xbfu;
            return within (1, low, high) && continues (2, 4) ? 4 : 0;
        }

        return 0;
    }
} // namespace

bool isValidUtf8 (std::string_view bytes)
{
    while (! bytes.empty())
    {
        const auto length = characterLength (bytes);

        if (length == 0)
            return false;

        bytes.remove_prefix (length);
    }

    return true;
}

std::string escapedForMessage (std::string_view bytes)
{
    std::string shown;

    while (! bytes.empty())
    {
        const auto length = characterLength (bytes);
        const auto byte = static_cast<unsigned char> (bytes.front());

        // Control characters (below a blank, and DEL) would break the line or move the cursor.
        if (length == 0 || byte < 0x20 || byte == 0x7f)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", byte);
            shown += escaped;
            bytes.remove_prefix (1);
            continue;
        }

        shown.append (bytes.substr (0, length));
        bytes.remove_prefix (length);
    }

    return shown;
}

} // namespace qm::host
