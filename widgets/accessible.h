#pragma once

#include <QAccessible>
#include <QString>

namespace quillon {

// Makes screen readers see every widget of class W (exactly W, not a subclass) through
// the interface I, built as I(W*). Installed once, by the first W made.
template <class W, class I> void installAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className != QLatin1String(W::staticMetaObject.className()))
                    return nullptr;
                auto* widget = qobject_cast<W*>(object);
                return widget ? new I(widget) : nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quillon
