#include "ui/itembox.h"

#include "ui/itemmodel.h"

#include "widgets/accessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWheelEvent>
#include <algorithm>

namespace quillon {

namespace {
// Characters of a line measured for the list's width: more than fill any screen at the
// list's font, and an entry is read back with fewer anyway.
constexpr int kMeasuredChars = 4096;

// Styles that pop the list up over the box (Fusion among them) show every entry and
// ignore the twelve-row limit; this one keeps the drop-down list. A style sheet would do
// the same but drags the whole style-sheet engine in.
class DropDownStyle : public QProxyStyle {
public:
    DropDownStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

int frameWidthOf(const QWidget* widget) {
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame ? frame->frameWidth() : 0;
}

// A screen reader hears the box by its own name and the chosen line as its value. Qt's
// combo box takes the chosen line as its name on Linux, so its name would change with
// every pick.
class ItemBoxAccessible : public QAccessibleWidget {
public:
    explicit ItemBoxAccessible(ItemBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The open list, as Qt's own combo box offers it; it is a window of its own, so it is
    // no child widget.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->list()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->list() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->listShown();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->listShown())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    ItemBox* box() const { return static_cast<ItemBox*>(widget()); }
};
} // namespace

ItemBox::ItemBox(QWidget* parent) : QComboBox(parent) {
    installAccessible<ItemBox, ItemBoxAccessible>();
}

void ItemBox::setItemModel(ItemModel* model) {
    model_ = model;
    setModel(model);
    const auto remeasure = [this] { rowWidth_ = -1; };
    connect(model, &QAbstractItemModel::modelReset, this, remeasure);
    connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
}

QAbstractItemView* ItemBox::list() {
    if (!listBuilt_)
        buildList();
    return view();
}

bool ItemBox::listShown() const {
    return listBuilt_ && view()->isVisible();
}

void ItemBox::buildList() {
    // Only the open list and screen readers need it: made before the window first
    // appears it would cost every start its view, delegate and scroll bars.
    listBuilt_ = true;
    auto* dropDown = new DropDownStyle;
    dropDown->setParent(this);
    setStyle(dropDown);
    QAbstractItemView* list = view();
    if (auto* rows = qobject_cast<QListView*>(list))
        rows->setUniformItemSizes(true); // long lists open without sizing every row
    // A shortened line can look like another ("Reinforc...hield=12"); the list is widened
    // instead, and a line wider than the screen is cut at its edge.
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chosen line is the list's selected row as well, where screen readers look for a
    // closed drop-down's value. A reset clears the selection after the box has chosen.
    const auto selectChosen = [this] {
        view()->selectionModel()->setCurrentIndex(model()->index(currentIndex(), 0),
                                                  QItemSelectionModel::ClearAndSelect);
    };
    selectChosen();
    connect(this, &QComboBox::currentIndexChanged, this, selectChosen);
    if (model_)
        connect(model_, &QAbstractItemModel::modelReset, this, selectChosen);
}

int ItemBox::listWidth() {
    const QAbstractItemView* list = this->list();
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
    QWidget* popup = list()->window();
    if (!list_) {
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
    // The closed box never chooses by the wheel, focused or not: a notch would change the
    // line shown without a price, or price what the pointer merely rested on. The notch
    // goes on to the parents, which ignore it; the open list scrolls by itself.
    event->ignore();
}

} // namespace quillon
