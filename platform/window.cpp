#include "platform/window.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quillon {

void setStayOnTop(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (window->windowHandle() && window->isVisible()) {
        // QWidget::setWindowFlags would hide and recreate the native window.
        window->windowHandle()->setFlags(flags);
        window->overrideWindowFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool staysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

namespace {
// Moves a window with the pointer while the left button is held.
class PointerMove : public QObject {
public:
    static inline const QString kName = QStringLiteral("pointerMove");

    // A child of the window, so it never outlives it, even when the deferred delete
    // below never gets its turn (a drag that ends as the program does).
    explicit PointerMove(QWidget* window)
        : QObject(window), window_(window), offset_(QCursor::pos() - window->pos()) {
        setObjectName(kName);
        window->grabMouse();
        qApp->installEventFilter(this);
    }

    // Lets go of the window: at the release, or when a new drag replaces this one.
    void end() {
        if (ended_)
            return;
        ended_ = true;
        qApp->removeEventFilter(this);
        if (window_ && QWidget::mouseGrabber() == window_)
            window_->releaseMouse();
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!window_) {
            end();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A release that never arrived (taken by another grab, or lost by the
            // window system) must not leave the window stuck to the pointer.
            if (!(me->buttons() & Qt::LeftButton)) {
                end();
                return false;
            }
            window_->move(me->globalPosition().toPoint() - offset_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            end();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint offset_;
    bool ended_ = false;
};
} // namespace

void startWindowMove(QWidget* window) {
    // One drag at a time: a press that reaches a second handler must not leave a
    // helper behind that the release never ends.
    for (QObject* earlier :
         window->findChildren<QObject*>(PointerMove::kName, Qt::FindDirectChildrenOnly))
        static_cast<PointerMove*>(earlier)->end();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    new PointerMove(window);
}

void giveKeyboardTo(QWidget* window) {
    // Asked of the window system also when the toolkit counts the window active already
    // (activateWindow() would then do nothing): it may do so while the input focus went
    // nowhere.
    if (window && window->isVisible() && !window->isMinimized() && window->windowHandle())
        window->windowHandle()->requestActivate();
}

void flushWindowSystem() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int left = std::max(0, (area.width() - window->width()) / 2);
    const int top = std::max(0, (area.height() - window->height()) / 2);
    window->move(area.left() + left, area.top() + top);
}

namespace {
const char* const kHintsProperty = "quillonHintsShown";

// Swallows tooltip events of windows whose hint display is off.
class HintFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        const QVariant shown = window->property(kHintsProperty);
        return shown.isValid() && !shown.toBool();
    }
};
} // namespace

void setHintsShown(QWidget* window, bool on) {
    static HintFilter* filter = [] {
        auto* f = new HintFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
    window->setProperty(kHintsProperty, on);
}

bool hintsShown(const QWidget* window) {
    const QVariant shown = window->property(kHintsProperty);
    return !shown.isValid() || shown.toBool();
}

QColor activeCaptionColor() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor captionTextColor() {
    return QGuiApplication::palette().color(QPalette::HighlightedText);
}

} // namespace quillon
