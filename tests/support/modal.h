#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>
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
    QString snapshot; // what the test's snapshot function read while the box was open
};

// While it lives, closes every modal message box (and, when asked, every other modal
// dialog) as soon as it shows, after
// noting what it showed. Assertions belong after the code that raised the box, never in here: a
// failed check inside the timer would leave the box open and hang the test.
class ModalCloser {
public:
    ModalCloser();
    // snapshot is called while each box is open, e.g. to read what the window shows.
    explicit ModalCloser(std::function<QString()> snapshot);
    ~ModalCloser();
    const std::vector<SeenBox>& boxes() const { return boxes_; }
    void alsoCloseDialogs() { closeDialogs_ = true; }

private:
    std::function<QString()> snapshot_;
    bool closeDialogs_ = false;
    QTimer timer_;
    std::vector<SeenBox> boxes_;
};

// The boxes of background failures open now: they are not modal, so a ModalCloser leaves
// them to the test.
std::vector<QMessageBox*> backgroundBoxes();

} // namespace quillon::test
