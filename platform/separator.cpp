/*
 * Reads the system locale's separators anew on each call and reduces each to one char.
 */
#include "platform/separator.h"

#include <QLocale>
#include <QString>

namespace quillon {

char systemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // Arabic's U+066B is one character but not below 0x80, giving '.'.
    const bool single = point.size() == 1 && point[0].unicode() < 0x80;
    return single ? point[0].toLatin1() : '.';
}

char systemGroupSeparator() {
    const QString group = QLocale::system().groupSeparator();
    return group == QLatin1String(".") || group == QLatin1String(",") ? group[0].toLatin1() : 0;
}

} // namespace quillon
