#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <vector>

namespace quillon::test {

// What a test saw of a modal window before it closed it.
struct SeenBox {
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

// While it lives, closes every modal window (message box or dialog) as soon as it shows, after noting
// what it showed. Assertions belong after the code that raised the box, never in
// here: a failed check inside the timer would leave the box open and hang the test.
class ModalCloser {
public:
    ModalCloser();
    ~ModalCloser();
    const std::vector<SeenBox>& boxes() const { return boxes_; }

private:
    QTimer timer_;
    std::vector<SeenBox> boxes_;
};

} // namespace quillon::test
