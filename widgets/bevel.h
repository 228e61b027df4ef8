#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;

namespace quillon {

enum class Bevel { None, Raised, Lowered };

// A classic one-pixel bevel along the inside of rect: light top and left edges for a
// raised one, dark for a lowered one. Returns the rect left inside it.
QRect drawBevel(QPainter& p, const QRect& rect, Bevel bevel, const QPalette& palette);

// The two-pixel raised edge of a push button, or its sunken form while it is down.
QRect drawButtonEdge(QPainter& p, const QRect& rect, bool down, const QPalette& palette);

// The two-pixel sunken border of an edit-like box.
QRect drawSunkenBorder(QPainter& p, const QRect& rect, const QPalette& palette);

} // namespace quillon
