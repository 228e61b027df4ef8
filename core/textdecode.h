#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The rules of displayText that need no Qt, on UTF-8 text.

// The bytes without a UTF-8 byte-order mark at the very start.
std::string_view withoutByteOrderMark(std::string_view bytes);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Windows-1252 as UTF-8; its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the control characters of the same number, as Windows itself converts them.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252, the reverse of windows1252ToUtf8; none when the text holds a
// character that code page lacks, or is no valid UTF-8.
std::optional<std::string> utf8ToWindows1252(std::string_view text);

// File text as Windows shows it: the bytes after a UTF-8 byte-order mark, and whether
// they are UTF-8. A byte-order mark declares UTF-8, so what follows it reads as UTF-8 when
// it is valid UTF-8; any other text is in the system's code page.
struct WindowsDisplayText {
    std::string_view bytes;
    bool utf8 = false;
};
WindowsDisplayText windowsDisplayText(std::string_view bytes);

// File text as shown outside Windows: the byte-order mark dropped, then the bytes as they
// are when they are valid UTF-8, or else read as Windows-1252.
std::string displayUtf8(std::string_view bytes);

// File text as this system shows it, in UTF-8: displayUtf8 outside Windows, and on Windows
// the text windowsDisplayText gives, in the system's code page unless it is UTF-8. Messages
// quote file text through it, so that every message is UTF-8 on every system.
std::string shownUtf8(std::string_view bytes);

} // namespace quillon
