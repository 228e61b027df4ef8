/*
 * Builds a numbered item list in memory and writes bytes to disk, aborting the process on a failed
 * open or a short write.
 */
#include "bench/listfiles.h"

#include <QFile>

#include <cstdlib>

namespace quillon::bench {

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray plateList(int items) {
    QByteArray armour = "Armour - ingots per item\r\n";
    // Counts cycle from 1 to 30: item 29 gets 30, item 30 gets 1.
    for (int i = 1; i <= items; ++i)
        armour += "Plate item number " + QByteArray::number(i) + "=" +
                  QByteArray::number(i % 30 + 1) + "\r\n";
    return armour;
}

} // namespace quillon::bench
