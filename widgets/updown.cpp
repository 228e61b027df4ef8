/*
 * Steps a bounded position up or down and writes the result into an associated line edit. Arrow
 * clicks, the repeat timer and the field's Up and Down keys all end in the same step. The arrow
 * held and whether the pointer is still over it are shared state: the mouse handlers set them, the
 * timer steps by them and painting draws from them.
 */
#include "widgets/updown.h"

#include "widgets/bevel.h"

#include "core/spinstep.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <string>

namespace quillon {

namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

} // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(15, 21);
    connect(&repeat_, &QTimer::timeout, this, &UpDown::repeat);
}

void UpDown::setAssociate(QLineEdit* field) {
    // Without this the former field's arrow keys would go on stepping this control.
    if (field_)
        field_->removeEventFilter(this);
    field_ = field;
    if (field_)
        field_->installEventFilter(this);
}

void UpDown::setRange(int min, int max) {
    min_ = min;
    // Keeps the bounds in order, as std::clamp requires: a range of 5 to 3 becomes 5 to 5. The
    // field's text is not rewritten here.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void UpDown::setPosition(int position) {
    position_ = std::clamp(position, min_, max_);
}

void UpDown::step(Arrow arrow) {
    const SpinStep step = stepSpin(field_ ? field_->text().toStdString() : std::string(), position_,
                                   min_, max_, arrow == Arrow::Up);
    // Stored before the text is set, so code run by the field's change signals already finds the
    // new position. A result without text leaves the field as it is.
    position_ = step.position;
    if (field_ && step.text)
        field_->setText(QString::fromStdString(*step.text));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the field's own destruction passes through here, and comparing
    // with field_ casts to QLineEdit, which the object no longer is by then.
    if (event->type() == QEvent::KeyPress && watched == field_ && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? Arrow::Up : Arrow::Down);
            // Consumed, so the line edit does not handle the arrow key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

UpDown::Arrow UpDown::arrowAt(const QPoint& point) const {
    if (!rect().contains(point))
        return Arrow::None;
    return point.y() < height() / 2 ? Arrow::Up : Arrow::Down;
}

QRect UpDown::arrowRect(Arrow arrow) const {
    // Must split where arrowAt does: at height 21 the upper arrow has rows 0 to 9 and the lower
    // one rows 10 to 20.
    const int half = height() / 2;
    return arrow == Arrow::Up ? QRect(0, 0, width(), half)
                              : QRect(0, half, width(), height() - half);
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ != Arrow::None) {
        event->ignore();
        return;
    }
    pressed_ = arrowAt(event->position().toPoint());
    if (pressed_ == Arrow::None)
        return;
    over_ = true;
    update();
    step(pressed_);
    repeat_.start(kFirstRepeatMs);
}

void UpDown::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ == Arrow::None)
        return;
    // Like the classic control: the arrow pops up and pauses while the pointer is away.
    const bool over = arrowRect(pressed_).contains(event->position().toPoint());
    if (over != over_) {
        over_ = over;
        update();
    }
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        release();
}

void UpDown::changeEvent(QEvent* event) {
    // Being disabled ends a hold, since the timer would otherwise go on stepping.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        release();
    QWidget::changeEvent(event);
}

void UpDown::repeat() {
    // The first tick comes after 400 ms and later ones every 100 ms, so a one-second hold makes
    // about eight steps, counting the press. The timer keeps running while the pointer is away,
    // and stepping resumes once it returns.
    repeat_.setInterval(kRepeatMs);
    if (over_)
        step(pressed_);
}

void UpDown::release() {
    repeat_.stop();
    pressed_ = Arrow::None;
    over_ = false;
    update();
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    for (const Arrow arrow : {Arrow::Up, Arrow::Down}) {
        const QRect r = arrowRect(arrow);
        const bool down = pressed_ == arrow && over_;
        p.fillRect(r, pal.color(QPalette::Button));
        drawButtonEdge(p, r, down, pal);

        // A small solid triangle, 5 wide and 3 high, centred and nudged when down.
        const int cx = r.left() + (r.width() - 1) / 2 + (down ? 1 : 0);
        const int cy = r.top() + (r.height() - 3) / 2 + (down ? 1 : 0);
        const QColor ink = isEnabled() ? pal.color(QPalette::ButtonText)
                                       : pal.color(QPalette::Disabled, QPalette::ButtonText);
        // Filled rows, not stroked lines, which a scaled screen would set half a pixel off.
        for (int row = 0; row < 3; ++row) {
            // Rows are 1, 3 and 5 pixels wide, running down from the tip for Up and up from it for
            // Down.
            const int y = arrow == Arrow::Up ? cy + row : cy + 2 - row;
            p.fillRect(QRect(cx - row, y, 2 * row + 1, 1), ink);
        }
    }
}

} // namespace quillon
