#include "platform/widgets.h"

#include <QMouseEvent>

namespace quillon {

void PressLabel::mousePressEvent(QMouseEvent* event) {
    // Taken here: the panel under the label has a handler of its own.
    event->accept();
    emit mouseDown(event->button());
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    event->accept();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace quillon
