/*
 * Asks the system locale, not Qt's default one, on each call; the Arabic separator U+066B gives
 * '.'.
 */
#include "platform/separator.h"

#include <QLocale>
#include <QString>

namespace quillon {

char systemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    const bool single = point.size() == 1 && point[0].unicode() < 0x80;
    return single ? point[0].toLatin1() : '.';
}

} // namespace quillon
