#pragma once

#include <QComboBox>

namespace quillon {

class ItemModel;

// The item drop-down. Its open list is as wide as its widest line, so that no line is
// shortened, and opens one blank row tall when there are no entries. The closed box
// takes the wheel only while it has the keyboard focus: a pointer resting on it, maybe
// while another program is active, must not choose an item.
class ItemBox : public QComboBox {
    Q_OBJECT
public:
    explicit ItemBox(QWidget* parent = nullptr);
    // Shows `model`'s rows; the box does not own it.
    void setItemModel(ItemModel* model);

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The open list's width for all lines, frames and scroll bar included.
    int listWidth();

    ItemModel* model_ = nullptr;
    // The widest row's width, measured at the first opening after the lines or the font
    // changed: a long list takes a while to measure. -1 until then.
    int rowWidth_ = -1;
    QWidget* list_ = nullptr; // the open list's window, once it has been shown
};

} // namespace quillon
