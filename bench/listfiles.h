#pragma once

#include <QByteArray>
#include <QString>

namespace quillon::bench {

// Writes the file whole, or ends the run.
void writeFile(const QString& name, const QByteArray& bytes);
// An armour list: its heading and `items` lines "Plate item number <n>=<1 to 30>", CR LF.
QByteArray plateList(int items);

} // namespace quillon::bench
