#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace quillon {

// A classic speed button: a raised three-dimensional button drawn sunk while pressed
// or down, with a caption or a glyph placed at a margin from its left edge (or
// centred), reacting to the left mouse button only and never taking the focus.
// Grouped buttons are checkable members of an exclusive QButtonGroup.
class SpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Layout { Left, Bottom };

    explicit SpeedButton(QWidget* parent = nullptr);

    // The glyph is drawn with the colour of its bottom-left pixel left out.
    void setGlyph(const QPixmap& glyph);
    // Distance in pixels from the edge named by the layout to the caption or glyph;
    // -1 centres it.
    void setMargin(int margin, Layout layout = Layout::Left);
    int margin() const { return margin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // At 1x hinting puts a caption's ink on whole pixels. A scaled screen draws it
    // without hinting, which can leave a thin stroke such as the minimise button's "-"
    // half a pixel lower; there the baseline goes on the device row that puts the top
    // of the ink on the pixel row it takes at 1x.
    QPointF scaledCaptionOrigin(const QRect& box) const;

    QPixmap glyph_;
    int margin_ = -1;
    Layout layout_ = Layout::Left;
};

} // namespace quillon
