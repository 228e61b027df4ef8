/*
 * Gets a test past modal boxes that would otherwise block it: a timer, still served by the box's
 * own event loop, looks at the active modal widget, records it and rejects it. Boxes that are not
 * modal never turn up there, so backgroundBoxes searches the top-level windows for them by name.
 */
#include "tests/support/modal.h"

#include <QApplication>

namespace quillon::test {

ModalCloser::ModalCloser() : ModalCloser(nullptr) {}

ModalCloser::ModalCloser(std::function<QString()> snapshot) : snapshot_(std::move(snapshot)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Each tick handles one dialog at most, so stacked boxes are recorded and closed one after
        // another, the active one first.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() ||
            (!closeDialogs_ && !qobject_cast<QMessageBox*>(dialog)))
            return;
        SeenBox seen;
        seen.objectName = dialog->objectName();
        seen.title = dialog->windowTitle();
        seen.parent = dialog->parentWidget();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.icon = box->icon();
            seen.format = box->textFormat();
        }
        // Called before the box is closed, so it reads the windows as they stand behind it.
        if (snapshot_)
            seen.snapshot = snapshot_();
        boxes_.push_back(seen);
        dialog->done(QDialog::Rejected);
    });
    timer_.start();
}

ModalCloser::~ModalCloser() {
    timer_.stop();
}

std::vector<QMessageBox*> backgroundBoxes() {
    std::vector<QMessageBox*> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window);
            box && box->isVisible() && box->objectName() == QStringLiteral("boxBackground"))
            open.push_back(box);
    return open;
}

} // namespace quillon::test
