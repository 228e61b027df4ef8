#include "app/itembox.h"

#include "app/itemmodel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFrame>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace quillon {

namespace {
// Characters of a line measured for the list's width: more than fill any screen at the
// list's font, and an entry is read back with fewer anyway.
constexpr int kMeasuredChars = 4096;

int frameWidthOf(const QWidget* widget) {
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame ? frame->frameWidth() : 0;
}
} // namespace

ItemBox::ItemBox(QWidget* parent) : QComboBox(parent) {}

void ItemBox::setItemModel(ItemModel* model) {
    model_ = model;
    setModel(model);
    const auto remeasure = [this] { rowWidth_ = -1; };
    connect(model, &QAbstractItemModel::modelReset, this, remeasure);
    connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
}

int ItemBox::listWidth() {
    const QAbstractItemView* list = view();
    if (rowWidth_ < 0) {
        const QFontMetrics metrics = list->fontMetrics();
        int widest = -1;
        int widestAdvance = 0;
        for (int row = 0; row < count(); ++row) {
            const int advance = metrics.horizontalAdvance(itemText(row).left(kMeasuredChars));
            if (widest < 0 || advance > widestAdvance) {
                widest = row;
                widestAdvance = advance;
            }
        }
        // The row's own size adds what the view draws around the text; a line as wide as
        // a screen needs no such precision.
        rowWidth_ = widestAdvance;
        if (widest >= 0 && widestAdvance < screen()->availableGeometry().width())
            rowWidth_ =
                std::max(widestAdvance,
                         list->sizeHintForIndex(model()->index(widest, modelColumn())).width());
    }
    int width = rowWidth_ + 2 * frameWidthOf(list) + 2 * frameWidthOf(list->parentWidget());
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    return std::min(width, screen()->availableGeometry().width());
}

void ItemBox::showPopup() {
    QWidget* popup = view()->window();
    if (!list_) {
        // The list is made at its first opening. A shortened line can look like another
        // ("Reinforc...hield=12"); the list is widened instead, and a line wider than the
        // screen is cut at its edge.
        view()->setTextElideMode(Qt::ElideNone);
        view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_ = popup;
        list_->installEventFilter(this);
    }
    // Qt does not open a list without rows; an empty one opens with a row that is no entry.
    if (count() == 0 && model_)
        model_->setBlankRow(true);
    // Qt keeps the open list at least this wide and moves it back onto the screen.
    popup->setMinimumWidth(listWidth());
    QComboBox::showPopup();
    if (!popup->isVisible() && model_)
        model_->setBlankRow(false);
}

bool ItemBox::eventFilter(QObject* watched, QEvent* event) {
    // However the list closes (a choice, Escape, a click elsewhere, the window deactivated).
    if (watched == list_ && event->type() == QEvent::Hide && model_)
        model_->setBlankRow(false);
    return QComboBox::eventFilter(watched, event);
}

void ItemBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        rowWidth_ = -1;
    QComboBox::changeEvent(event);
}

void ItemBox::wheelEvent(QWheelEvent* event) {
    // hasFocus() holds only in the active window. Without the focus the notch goes on to
    // the parents, which ignore it.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace quillon
