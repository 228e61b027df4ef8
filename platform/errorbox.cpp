#include "platform/errorbox.h"

#include "platform/displaytext.h"
#include "platform/window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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
    // Messages quote file names and file contents as the files hold them.
    QString text = displayText(message);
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

void showFatal(const std::string& message) {
    showBox(nullptr, QStringLiteral("Application Error"), boxText(message));
}

} // namespace quillon
