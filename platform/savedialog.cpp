#include "platform/savedialog.h"

#include "core/log.h"
#include "platform/errorbox.h"
#include "platform/window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>

namespace quillon {

namespace {

// The question the system's dialog would ask, asked here so that a refused name is
// refused before any question.
bool replaceConfirmed(QWidget* owner, const QString& path) {
    QMessageBox box(QMessageBox::Warning, applicationTitle(),
                    QStringLiteral("%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("dlgReplace"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    qCInfo(logFiles) << "no Documents folder" << documents << "; saves start in"
                     << QDir::homePath();
    return QDir::homePath();
}

std::string askSaveName(QWidget* owner, const QString& caption, const QString& folder,
                        const std::vector<SaveKind>& kinds,
                        const std::function<QString(const QString& path)>& refusal) {
    // However the dialogs close, the keys go back to the window they opened over:
    // without a window manager nothing else would give them.
    struct KeysBack {
        QWidget* owner;
        ~KeysBack() { giveKeyboardTo(owner ? owner->window() : nullptr); }
    } keysBack{owner};
    QStringList filters;
    for (const SaveKind& kind : kinds)
        filters << kind.filter;
    QString chosen;
    QString filter;
    for (;;) {
        QFileDialog dialog(owner, caption, QDir(folder).absolutePath());
        dialog.setObjectName(QStringLiteral("dlgSave"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(filters);
        // Back after a refusal or a No: where the player was, with the name typed.
        if (!chosen.isEmpty()) {
            dialog.setDirectory(QFileInfo(chosen).absolutePath());
            if (!filter.isEmpty())
                dialog.selectNameFilter(filter);
            dialog.selectFile(QFileInfo(chosen).fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        chosen = dialog.selectedFiles().constFirst();
        filter = dialog.selectedNameFilter();
        // A name typed without a suffix gets its kind's. Added here, not by the dialog:
        // the system's own dialog would add it to a name with a suffix it does not know,
        // as "sale.csv.txt".
        if (QFileInfo(chosen).suffix().isEmpty() && !kinds.empty()) {
            const qsizetype index = std::max<qsizetype>(filters.indexOf(filter), 0);
            chosen += QLatin1Char('.') + kinds[std::size_t(index)].suffix;
        }
        if (const QString refused = refusal ? refusal(chosen) : QString(); !refused.isEmpty()) {
            showNotice(owner, refused);
            continue;
        }
        if (QFileInfo::exists(chosen) && !replaceConfirmed(owner, chosen))
            continue;
        return QDir::toNativeSeparators(chosen).toStdString();
    }
}

} // namespace quillon
