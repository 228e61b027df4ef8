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
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("quillon-probe-XXXXXX.tmp")));
    return !probe.open();
}
} // namespace

void saveInDataFolder(QWidget* owner, const std::function<void()>& save) {
    try {
        save();
    } catch (const Error& failure) {
        const QString folder = QDir::currentPath();
        const QString notice = refusedFolderNotice(folder);
        if (notice.isEmpty() || !takesNoFile(folder))
            throw;
        qCWarning(logFiles) << "not saved:" << failure.what();
        if (!told) {
            told = true;
            showNotice(owner, notice);
        }
    }
}

void resetFolderNotice() {
    told = false;
}

} // namespace quillon
