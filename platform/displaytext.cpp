#include "platform/displaytext.h"

#include "core/textdecode.h"

#include <string>

namespace quillon {

QString displayText(std::string_view bytes) {
#ifdef Q_OS_WIN
    bytes = withoutByteOrderMark(bytes);
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
#else
    const std::string text = displayUtf8(bytes);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

} // namespace quillon
