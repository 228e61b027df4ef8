#pragma once

#include <QKeyCombination>
#include <QString>

class QWidget;

namespace quillon {

// What the key does in Quillon's own windows ("copies the display"), or empty for a key
// none of them answers. Such a key cannot show and hide Quillon: held for the whole
// desktop, it would never reach the windows that answer it.
// Besides the keys every window of Quillon knows, the shortcuts of `window`'s actions and
// QShortcuts, named by the action ("is \"Copy\""), when a window is given.
QString ownKeyUse(QKeyCombination key, const QWidget* window = nullptr);

// The message refusing such a key as the show/hide key; empty for a key of no window.
QString ownKeyRefusal(QKeyCombination key, const QWidget* window = nullptr);

} // namespace quillon
