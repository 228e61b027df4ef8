/*
 * Uses the clipboard proper, not the X11 mouse selection; the application object must exist before
 * either call.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillon {

QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace quillon
