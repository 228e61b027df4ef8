#include "widgets/announce.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace quillon {

void announceRow(QAbstractItemView* view, int row) {
    if (!QAccessible::isActive() || !view->model())
        return;
    // Qt 6.4 has no announcement event; a name change of the row's cell is what its
    // AT-SPI bridge passes on as a property change of that object, which screen readers
    // speak without taking the focus. The cell is the view's child after the header
    // cells, of which a list view has none.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    if (!list)
        return;
    QAccessibleInterface* cell = list->child(row);
    if (!cell)
        return;
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace quillon
