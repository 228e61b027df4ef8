#include "widgets/urllabel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QString>
#include <QStringView>

namespace quillon {

namespace {

bool isAsciiAlnum(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isLocalChar(QChar c) {
    // No character a mail link reads as a separator, a header or an escape.
    static const QString marks = QStringLiteral(".!$'*+-=_~");
    return isAsciiAlnum(c) || marks.contains(c);
}

bool isDomainLabel(QStringView label) {
    if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label)
        if (!isAsciiAlnum(c) && c != u'-')
            return false;
    return true;
}

} // namespace

bool isPlainMailAddress(const QString& text) {
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView local = QStringView(text).left(at);
    const QStringView domain = QStringView(text).mid(at + 1);
    for (const QChar c : local)
        if (!isLocalChar(c))
            return false;
    if (domain.isEmpty())
        return false;
    for (const QStringView label : domain.split(u'.'))
        if (!isDomainLabel(label))
            return false;
    return true;
}

std::function<bool(const QUrl&)> URLLabel::opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

URLLabel::URLLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The window's own face, underlined.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
    adjustSize();
}

void URLLabel::setText(const QString& caption) {
    QLabel::setText(caption);
    adjustSize();
}

QUrl URLLabel::mailUrl() const {
    const QString caption = text();
    if (!isPlainMailAddress(caption))
        return {};
    // Every character allowed above is legal in a URL path as it is, so nothing gets
    // encoded and the URL names exactly the caption.
    return QUrl(QStringLiteral("mailto:") + caption, QUrl::StrictMode);
}

void URLLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void URLLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool clicked = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (!clicked)
        return;
    const QUrl url = mailUrl();
    if (url.isEmpty() || !opener)
        return;
    opener(url);
}

void URLLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustSize();
}

} // namespace quillon
