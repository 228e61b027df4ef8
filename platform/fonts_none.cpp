// Where fonts are not configured through fontconfig there is nothing to read ahead.
#include "platform/fonts.h"

namespace quillon {

void readFontConfig() {}

} // namespace quillon
