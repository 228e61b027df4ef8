#pragma once

#include <QList>

class QWidget;

namespace quillon {

// Moves the keyboard focus one stop along an explicit tab order, wrapping round at the
// ends. A stop takes the focus when it is visible and enabled: a compound control by its
// focus proxy, a group of radio buttons by its checked button (the first when none is).
// Stops that cannot take the focus now, such as those on hidden pages, are passed over.
// Returns false when the focus is on none of the stops, so the caller can fall back on
// the widget's own chain.
bool moveAlongTabStops(const QList<QWidget*>& stops, bool forward);

} // namespace quillon
