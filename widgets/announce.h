#pragma once

class QAbstractItemView;

namespace quillon {

// Tells assistive technology that a row of the view is new, so that a screen reader
// that follows the view reads it without the focus moving there.
void announceRow(QAbstractItemView* view, int row);

} // namespace quillon
