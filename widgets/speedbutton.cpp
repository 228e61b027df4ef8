#include "widgets/speedbutton.h"

#include "widgets/accessible.h"
#include "widgets/bevel.h"
#include "widgets/pictures.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace quillon {

namespace {
// What a screen reader presses or toggles is a click, as with the pointer: the toolkit's
// own toggle of a checkable button only flips its state, so a kind button would go down
// without its list being loaded.
class SpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(SpeedButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text();
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override {
        if (!button()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{button()->isCheckable() ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!button()->isEnabled() || (action != pressAction() && action != toggleAction())) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Afterwards, as a button's press is: a modal box that the click opens would
        // otherwise hold back the caller's answer until it closes.
        QTimer::singleShot(0, button(), [b = button()] { b->click(); });
    }

private:
    SpeedButton* button() const { return static_cast<SpeedButton*>(widget()); }
};
} // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
    installAccessible<SpeedButton, SpeedButtonAccessible>();
    setFocusPolicy(Qt::NoFocus);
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

QPointF SpeedButton::scaledCaptionOrigin(const QRect& box) const {
    const QFontMetricsF metrics(font());
    const qreal baseline =
        box.top() +
        qRound((box.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent());
    QPainterPath ink;
    ink.addText(0, 0, font(), text());
    const qreal inkTop = ink.boundingRect().top();
    // Glyphs are set on whole device rows, counted from the window's top.
    const qreal dpr = devicePixelRatioF();
    const int windowTop = mapTo(window(), QPoint()).y();
    const qreal deviceBaseline = qRound((windowTop + qRound(baseline + inkTop) - inkTop) * dpr);
    return {qreal(box.left()), deviceBaseline / dpr - windowTop};
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const bool down = isDown() || isChecked();
    p.fillRect(rect(), pal.color(QPalette::Button));
    drawButtonEdge(p, rect(), down, pal);

    const QFontMetrics fm(font());
    const QSize content = glyph_.isNull() ? QSize(fm.horizontalAdvance(text()), fm.height())
                                          : glyph_.size() / glyph_.devicePixelRatio();
    QPoint at((width() - content.width()) / 2, (height() - content.height()) / 2);
    if (margin_ >= 0 && layout_ == Layout::Left)
        at.setX(margin_);
    if (margin_ >= 0 && layout_ == Layout::Bottom)
        at.setY(height() - margin_ - content.height());
    if (down)
        at += QPoint(1, 1);

    if (glyph_.isNull()) {
        p.setFont(font());
        p.setPen(pal.color(QPalette::ButtonText));
        const QRect box(at, content);
        if (devicePixelRatioF() == 1.0)
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text());
        else
            p.drawText(scaledCaptionOrigin(box), text());
    } else {
        p.drawPixmap(at, glyph_);
    }
}

} // namespace quillon
