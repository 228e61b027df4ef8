#pragma once

#include "widgets/bevel.h"

#include <QFrame>

namespace quillon {

// A panel in the classic sense: a filled background, an optional outer bevel, a
// border, an optional inner bevel, and a caption centred in what is left.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    void setBevels(Bevel outer, Bevel inner, int borderWidth = 0);
    void setFillRole(QPalette::ColorRole role);
    void setSunkenBorder(bool on);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

signals:
    // Any mouse button going down on the panel itself, at that global position.
    void mouseDown(Qt::MouseButton button, QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Bevel outer_ = Bevel::None;
    Bevel inner_ = Bevel::None;
    int border_ = 0;
    bool sunkenBorder_ = false;
    QPalette::ColorRole background_ = QPalette::Button;
    QString caption_;
};

} // namespace quillon
