// File text as shown on Windows: the system's code page, or UTF-8 after its mark.
#include "platform/displaytext.h"

#include "core/textdecode.h"

#include <string>

namespace quillon {

QString displayText(std::string_view bytes) {
    const std::string text = shownUtf8(bytes);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quillon
