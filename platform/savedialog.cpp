#include "platform/savedialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace quillon {

std::string askSaveName(QWidget* owner, const QString& caption, const QString& folder,
                        const std::vector<SaveKind>& kinds) {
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
