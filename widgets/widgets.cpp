#include "widgets/widgets.h"

#include "widgets/accessible.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QTimer>

namespace quillon {

namespace {
class ImageControlAccessible : public QAccessibleWidget {
public:
    explicit ImageControlAccessible(ImageControl* image)
        : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Afterwards, as a button's press is: a modal window that the click opens would
        // otherwise hold back the caller's answer until it closes.
        auto* image = static_cast<ImageControl*>(widget());
        QTimer::singleShot(0, image, [image] { emit image->clicked(); });
    }
};
} // namespace

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) {
    installAccessible<ImageControl, ImageControlAccessible>();
}

void PressLabel::mousePressEvent(QMouseEvent* event) {
    // Taken here: the panel under the label has a handler of its own.
    event->accept();
    emit mouseDown(event->button(), event->globalPosition().toPoint());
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
