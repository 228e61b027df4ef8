/*
 * Gathers the candidate folders, then settles on the current or the program's folder, in that
 * order, if it holds the options file, and otherwise on the user's folder, which is filled up with
 * defaults. A folder that could not be found travels as an empty string, which the choice passes
 * over. Only the user's folder is ever written to here.
 */
#include "platform/datafolder.h"

#include "core/log.h"
#include "core/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shlobj.h>
#include <windows.h>

#include <string>

namespace quillon {

namespace {

QString programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut off and the buffer's full size returned, so only a
        // smaller length means a whole path: one of 300 characters fails at 260 and fits at 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return QFileInfo(QString::fromStdWString(path)).absolutePath();
}

QString roamingAppData() {
    // Starts as null because the free below also runs after a failure, and CoTaskMemFree ignores
    // null.
    PWSTR folder = nullptr;
    QString found;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
        found = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    ::CoTaskMemFree(folder);
    return found;
}

bool holdsOptions(const QString& folder) {
    // QDir takes an empty path as the current directory, so an unknown folder has to be ruled out
    // first.
    return !folder.isEmpty() &&
           QFileInfo(QDir(folder).filePath(QString::fromLatin1(datafile::Options))).isFile();
}
} // namespace

DataPlaces systemDataPlaces() {
    DataPlaces places{QDir::currentPath(), programFolder(), {}};
    const QString roaming = roamingAppData();
    if (!roaming.isEmpty())
        places.user = QDir(roaming).filePath(QStringLiteral("Quillon"));
    return places;
}

QString chooseDataFolder(const DataPlaces& places) {
    if (holdsOptions(places.current))
        return places.current;
    if (holdsOptions(places.program))
        return places.program;
    if (places.user.isEmpty() || !QDir().mkpath(places.user)) {
        qCWarning(logFiles) << "no folder of the user's own for the data files:" << places.user
                            << "; they are looked for in" << places.current;
        return places.current;
    }
    const QDir user(places.user);
    const QDir defaults(QDir(places.program).filePath(QStringLiteral("defaults")));
    for (const char* name : kDataFiles) {
        const QString file = QString::fromLatin1(name);
        // A file already there is left alone, so the player's changes survive; one whose copy
        // failed is tried again the next time this folder is chosen.
        if (QFileInfo::exists(user.filePath(file)))
            continue;
        const QString copy = user.filePath(file);
        if (!QFile::copy(defaults.filePath(file), copy)) {
            qCWarning(logFiles) << "cannot copy the default" << defaults.filePath(file) << "to"
                                << user.path();
            continue;
        }
        // The player's copy is the player's to change, whatever the default's attributes.
        QFile::setPermissions(copy,
                              QFile::permissions(copy) | QFile::WriteOwner | QFile::WriteUser);
    }
    return places.user;
}

bool namesDifferInCase() {
    return false;
}

QString refusedFolderNotice(const QString& folder) {
    return QStringLiteral("Quillon cannot save in %1. Move the folder to one of your own, or "
                          "use the installer.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace quillon
