// File text as shown outside Windows: UTF-8, else Windows-1252.
#include "core/textdecode.h"

namespace quillon {

std::string shownUtf8(std::string_view bytes) {
    return displayUtf8(bytes);
}

} // namespace quillon
