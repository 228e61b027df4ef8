#pragma once

namespace quillon {

// The decimal separator of the user's regional settings, where it is one ASCII
// character; "." otherwise, since the number rules work on single bytes.
char systemDecimalSeparator();
// The thousands separator of the user's regional settings when it is "." or ","; 0
// otherwise (spaces and apostrophes, which group numbers in every locale).
char systemGroupSeparator();

} // namespace quillon
