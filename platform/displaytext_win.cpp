// File text as shown on Windows: the system's code page, or UTF-8 after its mark.
#include "platform/displaytext.h"

#include "core/textdecode.h"

namespace quillon {

QString displayText(std::string_view bytes) {
    const WindowsDisplayText text = windowsDisplayText(bytes);
    const auto size = static_cast<qsizetype>(text.bytes.size());
    return text.utf8 ? QString::fromUtf8(text.bytes.data(), size)
                     : QString::fromLocal8Bit(text.bytes.data(), size);
}

} // namespace quillon
