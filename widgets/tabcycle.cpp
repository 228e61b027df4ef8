#include "widgets/tabcycle.h"

#include <QApplication>
#include <QRadioButton>
#include <QWidget>

namespace quillon {

namespace {
// The widget that takes the focus for a stop, or null when it cannot take it now.
QWidget* focusTarget(QWidget* stop) {
    if (!stop->isVisible() || !stop->isEnabled())
        return nullptr;
    const QList<QRadioButton*> radios =
        stop->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (!radios.isEmpty()) {
        for (QRadioButton* radio : radios)
            if (radio->isChecked() && radio->isEnabled())
                return radio;
        return radios.first()->isEnabled() ? radios.first() : nullptr;
    }
    if (!(stop->focusPolicy() & Qt::TabFocus))
        return nullptr;
    return stop;
}

bool holds(QWidget* stop, const QWidget* focus) {
    return focus == stop || stop->isAncestorOf(focus);
}
} // namespace

bool moveAlongTabStops(const QList<QWidget*>& stops, bool forward) {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || stops.isEmpty())
        return false;
    // The innermost stop that holds the focus: a page's control before the page control.
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (holds(stops[i], focus) && (at < 0 || stops[at]->isAncestorOf(stops[i])))
            at = i;
    if (at < 0)
        return false;
    const qsizetype n = stops.size();
    for (qsizetype step = 1; step < n; ++step) {
        QWidget* next = stops[(at + (forward ? step : n - step)) % n];
        if (QWidget* target = focusTarget(next)) {
            target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace quillon
