/*
 * Runs a save and, when it throws Error, finds out whether the data folder itself refuses files.
 * Both save functions ask one helper, whose empty answer makes them rethrow the original failure.
 * They share a flag that limits the notice box to one showing until it is reset.
 */
#include "ui/foldernotice.h"

#include "core/error.h"
#include "core/log.h"
#include "platform/datafolder.h"
#include "platform/errorbox.h"

#include <QDir>
#include <QTemporaryFile>

namespace quillon {

namespace {

bool told = false;

bool takesNoFile(const QString& folder) {
    // The destructor removes the probe, so a successful test leaves no file behind.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("quillon-probe-XXXXXX.tmp")));
    return !probe.open();
}

// The folder's notice where a save failed because the data folder takes no file at all;
// empty for any other failure.
QString refusal(const Error& failure) {
    const QString folder = QDir::currentPath();
    const QString notice = refusedFolderNotice(folder);
    // The notice is checked first, so without one no probe is written.
    if (notice.isEmpty() || !takesNoFile(folder))
        return {};
    qCWarning(logFiles) << "not saved:" << failure.what();
    return notice;
}
} // namespace

void saveInDataFolder(QWidget* owner, const std::function<void()>& save) {
    try {
        save();
    } catch (const Error& failure) {
        const QString notice = refusal(failure);
        if (notice.isEmpty())
            throw;
        if (!told) {
            // Set before the box opens, so a save failing meanwhile shows no second one.
            told = true;
            showNotice(owner, notice);
        }
    }
}

void saveEditsInDataFolder(const std::function<void()>& save) {
    try {
        save();
    } catch (const Error& failure) {
        const QString notice = refusal(failure);
        if (notice.isEmpty())
            throw;
        told = true;
        throw Error(notice.toStdString());
    }
}

void resetFolderNotice() {
    told = false;
}

} // namespace quillon
