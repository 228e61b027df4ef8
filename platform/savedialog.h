#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// The player's Documents folder, where saves start; the home folder where the system
// names none that exists.
QString documentsFolder();

// The system's save dialog, modal over `owner`, opening in `folder`. A chosen file for
// which `refusal` gives a message is refused with that message in the error box, and an
// existing one is replaced only once the player says so; either way the dialog then opens
// again where it was left. The chosen file's path with the system's separators, in the
// encoding the file calls take (UTF-8), or empty when the player cancels.
std::string askSaveName(QWidget* owner, const QString& caption, const QString& folder,
                        const std::vector<SaveKind>& kinds,
                        const std::function<QString(const QString& path)>& refusal);

} // namespace quillon
