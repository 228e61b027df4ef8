/*
 * Moves the process into the chosen data folder, or logs a warning and stays put when that folder
 * cannot be entered.
 */
#include "platform/datafolder.h"

#include "core/log.h"

#include <QDir>

namespace quillon {

void enterDataFolder() {
    const QString folder = chooseDataFolder(systemDataPlaces());
    if (QDir(folder) == QDir::current())
        return;
    if (!QDir::setCurrent(folder))
        qCWarning(logFiles) << "cannot enter the data folder" << folder
                            << "; the data files are looked for in" << QDir::currentPath();
}

} // namespace quillon
