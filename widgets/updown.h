#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QLineEdit>

namespace quillon {

// Classic vertical spin buttons joined to a line edit. An arrow press, or the Up or Down
// key while the field has the focus, steps the field's own number when it holds a whole
// number: by 1 within the range, stopping at the ends, and by 1 toward the range from
// outside it, never away. A field without one steps from the spin buttons' position.
// Only a number that changed is written into the field (stepSpin has the rule). Holding
// an arrow repeats at a steady rate. Never takes the focus.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* field);
    QLineEdit* associate() const { return field_; }
    // The position is clamped into the range; neither call touches the field.
    void setRange(int min, int max);
    void setPosition(int position);
    int position() const { return position_; }

    QSize sizeHint() const override { return {15, 21}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Arrow { None, Up, Down };

    Arrow arrowAt(const QPoint& point) const;
    QRect arrowRect(Arrow arrow) const;
    void step(Arrow arrow);
    void repeat();
    void release();

    QPointer<QLineEdit> field_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    Arrow pressed_ = Arrow::None; // held with the left button
    bool over_ = false;           // the pointer is over the held arrow
    QTimer repeat_;
};

} // namespace quillon
