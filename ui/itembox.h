#pragma once

#include <QComboBox>

class QAbstractItemView;

namespace quillon {

class ItemModel;

// The item drop-down. Its open list is as wide as its widest line, so that no line is
// shortened, and opens one blank row tall when there are no entries. The closed box
// ignores the wheel: only a click or a key chooses, and every choice prices.
class ItemBox : public QComboBox {
    Q_OBJECT
public:
    explicit ItemBox(QWidget* parent = nullptr);
    // Shows `model`'s rows; the box does not own it.
    void setItemModel(ItemModel* model);
    // The open list's view, set up at its first use: an opening or a screen reader
    // asking for it. The toolkit may make the bare view earlier (a typed letter searches
    // its rows); view() returns that.
    QAbstractItemView* list();
    bool listShown() const;

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildList();
    // The open list's width for all lines, frames and scroll bar included.
    int listWidth();

    ItemModel* model_ = nullptr;
    // The widest row's width, measured at the first opening after the lines or the font
    // changed: a long list takes a while to measure. -1 until then.
    int rowWidth_ = -1;
    QWidget* list_ = nullptr; // the open list's window, once it has been shown
    bool listBuilt_ = false;
};

} // namespace quillon
