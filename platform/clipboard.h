#pragma once

#include <QString>

namespace quillon {

// The system clipboard's text; empty when it holds none.
QString clipboardText();
void setClipboardText(const QString& text);

} // namespace quillon
