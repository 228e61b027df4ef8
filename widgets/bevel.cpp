#include "widgets/bevel.h"

#include <QPainter>
#include <QPalette>

namespace quillon {

namespace {
// Top and left edges in one colour, bottom and right in another. Each edge is filled as
// a one-pixel rectangle rather than stroked as a line: on a scaled screen a line is
// centred on the pixel's middle and lands half a pixel off, leaving edges thin or lost.
QRect frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    return r.adjusted(1, 1, -1, -1);
}
} // namespace

QRect drawBevel(QPainter& p, const QRect& rect, Bevel bevel, const QPalette& pal) {
    switch (bevel) {
    case Bevel::Raised:
        return frame(p, rect, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    case Bevel::Lowered:
        return frame(p, rect, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    case Bevel::None:
        break;
    }
    return rect;
}

QRect drawButtonEdge(QPainter& p, const QRect& rect, bool down, const QPalette& pal) {
    if (down) {
        QRect r = frame(p, rect, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
        return frame(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Button));
    }
    QRect r = frame(p, rect, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    return frame(p, r, pal.color(QPalette::Button), pal.color(QPalette::Dark));
}

QRect drawSunkenBorder(QPainter& p, const QRect& rect, const QPalette& pal) {
    QRect r = frame(p, rect, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    return frame(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Button));
}

} // namespace quillon
