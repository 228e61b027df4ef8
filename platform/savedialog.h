#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QWidget;

namespace quillon {

// One kind of file the save dialog offers: its filter ("Text (*.txt)") and the suffix a
// name typed without one gets ("txt").
struct SaveKind {
    QString filter;
    QString suffix;
};

// The system's save dialog, modal over `owner`, opening in `folder`; an existing file is
// replaced only once the user confirms. The chosen file's path in the encoding the file
// calls take (UTF-8), or empty when the user cancels.
std::string askSaveName(QWidget* owner, const QString& caption, const QString& folder,
                        const std::vector<SaveKind>& kinds);

} // namespace quillon
