#include "platform/datafolder.h"

#include <QDir>
#include <QLoggingCategory>

namespace quillon {

namespace {
Q_LOGGING_CATEGORY(dataFolderLog, "quillon.files", QtWarningMsg)
} // namespace

void enterDataFolder() {
    const QString folder = chooseDataFolder(systemDataPlaces());
    if (QDir(folder) == QDir::current())
        return;
    if (!QDir::setCurrent(folder))
        qCWarning(dataFolderLog) << "cannot enter the data folder" << folder
                                 << "; the data files are looked for in" << QDir::currentPath();
}

} // namespace quillon
