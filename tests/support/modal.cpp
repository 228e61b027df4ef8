#include "tests/support/modal.h"

#include <QApplication>

namespace quillon::test {

ModalCloser::ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                          box->parentWidget()});
        box->done(QMessageBox::Ok);
    });
    timer_.start();
}

ModalCloser::~ModalCloser() { timer_.stop(); }

} // namespace quillon::test
