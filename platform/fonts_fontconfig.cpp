// The font configuration, where fonts are configured through fontconfig.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

namespace quillon {

void readFontConfig() {
    FcInit();
}

} // namespace quillon
