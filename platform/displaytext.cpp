/*
 * Turns file bytes into a QString: the core decoder settles the encoding, then Qt converts its
 * result.
 */
#include "platform/displaytext.h"

#include "core/textdecode.h"

#include <string>

namespace quillon {

QString displayText(std::string_view bytes) {
#ifdef Q_OS_WIN
    const WindowsDisplayText text = windowsDisplayText(bytes);
    const auto size = static_cast<qsizetype>(text.bytes.size());
    return text.utf8 ? QString::fromUtf8(text.bytes.data(), size)
                     : QString::fromLocal8Bit(text.bytes.data(), size);
#else
    const std::string text = displayUtf8(bytes);
    // The explicit size keeps a NUL byte from cutting the text short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

} // namespace quillon
