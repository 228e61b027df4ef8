#include "platform/savedialog.h"

#include "platform/window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace quillon {

std::string askSaveName(QWidget* owner, const QString& caption, const QString& folder,
                        const std::vector<SaveKind>& kinds) {
    // However the dialog closes, the keys go back to the window it opened over: without
    // a window manager nothing else would give them.
    struct KeysBack {
        QWidget* owner;
        ~KeysBack() { giveKeyboardTo(owner ? owner->window() : nullptr); }
    } keysBack{owner};
    QFileDialog dialog(owner, caption, QDir(folder).absolutePath());
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveKind& kind : kinds)
        filters << kind.filter;
    dialog.setNameFilters(filters);
    if (!kinds.empty())
        dialog.setDefaultSuffix(kinds.front().suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &kinds, filters](const QString& chosen) {
                         const qsizetype index = filters.indexOf(chosen);
                         if (index >= 0)
                             dialog.setDefaultSuffix(kinds[std::size_t(index)].suffix);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

} // namespace quillon
