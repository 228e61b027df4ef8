#include "platform/errorbox.h"

#include "core/textdecode.h"
#include "platform/displaytext.h"
#include "platform/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace quillon {

namespace {
QString& titleStore() {
    static QString title;
    return title;
}

void showBox(QWidget* owner, const QString& title, const QString& text) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && owner)
        parent = owner->window();
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    giveKeyboardTo(parent);
}
} // namespace

void setApplicationTitle(const QString& title) {
    titleStore() = title;
}
QString applicationTitle() {
    return titleStore();
}

QString boxText(const std::string& message) {
    // Messages are UTF-8, file names in their own letters and quoted file text as the
    // program shows it; bytes that are no UTF-8 are shown as file text is.
    QString text = isValidUtf8(message)
                       ? QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))
                       : displayText(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

void showError(QWidget* owner, const std::string& message) {
    showBox(owner, applicationTitle(), boxText(message));
}

void showNotice(QWidget* owner, const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    showBox(owner, applicationTitle(), text);
}

namespace {
// A box shown this soon takes no click: one meant for the window under it.
constexpr int kDeafMs = 500;
// Gives the keyboard back to the window that had it when the box is activated in its
// first half second: a window system that honours the box's flags never activates it,
// one that does not (the offscreen one) does so as it shows.
class KeysStay : public QObject {
public:
    KeysStay(QWidget* had, QAbstractButton* ok, QObject* parent)
        : QObject(parent), had_(had), ok_(ok) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && had_ && !ok_->isEnabled())
            had_->activateWindow();
        return false;
    }

private:
    QPointer<QWidget> had_;
    QAbstractButton* ok_;
};

// Below the window, or above it where the screen has no room below, so that the box
// hides none of the display whose keys are being typed; where neither fits it is
// centred over the window.
void placeBeside(QWidget* box, const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    box->ensurePolished();
    const QSize size = box->sizeHint();
    const QRect room = screen->availableGeometry();
    const QRect beside = window->frameGeometry();
    int top = beside.bottom() + 1;
    if (top + size.height() > room.bottom() + 1)
        top = beside.top() - size.height();
    if (top < room.top())
        return;
    const int left = std::clamp(beside.center().x() - size.width() / 2, room.left(),
                                std::max(room.left(), room.right() + 1 - size.width()));
    box->move(left, top);
}
} // namespace

void showBackgroundError(QWidget* over, const std::string& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, applicationTitle(), boxText(message),
                                QMessageBox::Ok, over ? over->window() : nullptr);
    box->setObjectName(QStringLiteral("boxBackground"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without taking the keyboard, and never given it.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Its button alone closes it, by click or by key once the box has the keyboard.
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ok->setEnabled(false);
    QTimer::singleShot(kDeafMs, ok, [ok] { ok->setEnabled(true); });
    box->installEventFilter(new KeysStay(QApplication::activeWindow(), ok, box));
    if (over)
        placeBeside(box, over->window());
    box->show();
}

void BackgroundFailure::report(QWidget* over, const std::string& message) {
    if (reported_.insert(message).second)
        showBackgroundError(over, message);
}

void showFatal(const std::string& message) {
    showBox(nullptr, QStringLiteral("Application Error"), boxText(message));
}

} // namespace quillon
