#include "tests/support/modal.h"

#include <QApplication>

namespace quillon::test {

ModalCloser::ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        SeenBox seen{dialog->objectName(), dialog->windowTitle()};
        seen.parent = dialog->parentWidget();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.icon = box->icon();
            seen.format = box->textFormat();
        }
        boxes_.push_back(seen);
        dialog->done(QDialog::Rejected);
    });
    timer_.start();
}

ModalCloser::~ModalCloser() { timer_.stop(); }

} // namespace quillon::test
