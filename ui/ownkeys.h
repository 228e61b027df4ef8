#pragma once

#include <QKeyCombination>
#include <QString>

namespace quillon {

// What the key does in Quillon's own windows ("copies the display"), or empty for a key
// none of them answers. Such a key cannot show and hide Quillon: held for the whole
// desktop, it would never reach the windows that answer it.
QString ownKeyUse(QKeyCombination key);

// The message refusing such a key as the show/hide key; empty for a key of no window.
QString ownKeyRefusal(QKeyCombination key);

} // namespace quillon
