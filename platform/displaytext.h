#pragma once

#include <QString>
#include <string_view>

namespace quillon {

// File text as it is shown; the bytes themselves stay as they are everywhere else.
// Outside Windows, bytes that are valid UTF-8 read as UTF-8 and any others as
// Windows-1252, the code page that Windows editors save in; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as
// Windows itself converts them. On Windows the system's code page decodes, except after a
// UTF-8 byte-order mark, which declares UTF-8. A UTF-8 byte-order mark at the start is not
// shown.
QString displayText(std::string_view bytes);

} // namespace quillon
