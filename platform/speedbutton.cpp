/*
 * Paints a tool button wholly by itself: face, edge, then the glyph or, without one, the text. The
 * setters store what paintEvent reads and schedule a repaint; the pressed or checked state is read
 * while painting.
 */
#include "platform/speedbutton.h"

#include "platform/bevel.h"
#include "platform/pictures.h"

#include <QPainter>

namespace quillon {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void SpeedButton::setGlyph(const QPixmap& glyph) {
    glyph_ = pictures::transparentGlyph(glyph);
    update();
}

void SpeedButton::setMargin(int margin, Layout layout) {
    margin_ = margin;
    layout_ = layout;
    update();
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const bool down = isDown() || isChecked();
    p.fillRect(rect(), pal.color(QPalette::Button));
    drawButtonEdge(p, rect(), down, pal);

    const QFontMetrics fm(font());
    // Logical size: a glyph 32 pixels wide at ratio 2 takes 16.
    const QSize content = glyph_.isNull() ? QSize(fm.horizontalAdvance(text()), fm.height())
                                          : glyph_.size() / glyph_.devicePixelRatio();
    QPoint at((width() - content.width()) / 2, (height() - content.height()) / 2);
    // A negative margin leaves both axes centred. With Bottom, height 40, margin 4 and content 16
    // put the top at 20.
    if (margin_ >= 0 && layout_ == Layout::Left)
        at.setX(margin_);
    if (margin_ >= 0 && layout_ == Layout::Bottom)
        at.setY(height() - margin_ - content.height());
    if (down)
        at += QPoint(1, 1);

    if (glyph_.isNull()) {
        p.setFont(font());
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(QRect(at, content), Qt::AlignLeft | Qt::AlignVCenter, text());
    } else {
        p.drawPixmap(at, glyph_);
    }
}

} // namespace quillon
