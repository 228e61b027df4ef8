// File text as shown outside Windows: UTF-8, else Windows-1252.
#include "platform/displaytext.h"

#include "core/textdecode.h"

#include <string>

namespace quillon {

QString displayText(std::string_view bytes) {
    const std::string text = displayUtf8(bytes);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quillon
