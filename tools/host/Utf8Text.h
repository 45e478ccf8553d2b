#pragma once

#include <string>
#include <string_view>

namespace qm::host
{
/** Whether bytes are well-formed UTF-8 (RFC 3629): no stray continuation byte, no sequence cut
    short, no overlong form, no surrogate, nothing above U+10FFFF. The framework's strings take their
    bytes on trust: one lead byte that promises more bytes than follow makes them read past the end. */
bool isValidUtf8 (std::string_view bytes);

/** Bytes shown in one line of a message: well-formed characters as they are, each other byte and
    each control character as \xNN. */
std::string escapedForMessage (std::string_view bytes);

} // namespace qm::host
