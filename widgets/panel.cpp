/*
 * Paints a panel as nested layers, each drawn inside the rectangle that the one before it leaves,
 * and turns mouse presses into a signal. The setters only store their values and ask for a
 * repaint.
 */
#include "widgets/panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillon {

Panel::Panel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
}

void Panel::setBevels(Bevel outer, Bevel inner, int borderWidth) {
    outer_ = outer;
    inner_ = inner;
    border_ = borderWidth;
    update();
}

void Panel::setFillRole(QPalette::ColorRole role) {
    background_ = role;
    update();
}

void Panel::setSunkenBorder(bool on) {
    sunkenBorder_ = on;
    update();
}

void Panel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(background_));
    QRect r = rect();
    if (sunkenBorder_)
        r = drawSunkenBorder(p, r, pal);
    // Without the sunken border, a 100 x 40 panel with both bevels and a border of 2 shrinks to 98
    // x 38, 94 x 34 and then 92 x 32 for the caption.
    r = drawBevel(p, r, outer_, pal);
    r = r.adjusted(border_, border_, -border_, -border_);
    r = drawBevel(p, r, inner_, pal);
    if (!caption_.isEmpty()) {
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void Panel::mousePressEvent(QMouseEvent* event) {
    // Taken here, so a panel inside a panel never hands the press on to its parent's
    // handler as well.
    event->accept();
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

} // namespace quillon
