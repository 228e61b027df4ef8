#pragma once

namespace quillon {

// The decimal separator of the user's regional settings, where it is one ASCII
// character; "." otherwise, since the number rules work on single bytes.
char systemDecimalSeparator();

} // namespace quillon
