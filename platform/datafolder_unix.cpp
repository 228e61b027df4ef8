/*
 * Keeps the data files in the current directory and leaves the other two places empty, so nothing
 * is searched or copied.
 */
#include "platform/datafolder.h"

#include <QDir>

namespace quillon {

DataPlaces systemDataPlaces() {
    return {QDir::currentPath(), {}, {}};
}

QString chooseDataFolder(const DataPlaces& places) {
    return places.current;
}

bool namesDifferInCase() {
    return true;
}

QString refusedFolderNotice(const QString&) {
    return {};
}

} // namespace quillon
