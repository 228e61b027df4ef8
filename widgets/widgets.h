#pragma once

#include <QLabel>
#include <QRect>

namespace quillon {

// A control of a window's layout: named for lookups by name, at its fixed place.
template <class T> T* makeControl(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// A label that reports a mouse button going down on it, and the global position.
class PressLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void mouseDown(Qt::MouseButton button, QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A picture that is clicked like a button: left press, then release over it. Screen
// readers see a button, whose press action clicks it.
class ImageControl : public QLabel {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace quillon
