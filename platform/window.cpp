#include "platform/window.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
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

void loadClassicFaces() {
    static const bool loaded = [] {
        const QDir wineFonts(QStringLiteral("/usr/share/wine/fonts"));
        for (const char* file : {"ms_sans_serif.ttf", "small_fonts.ttf"}) {
            const QString path = wineFonts.filePath(QString::fromLatin1(file));
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        return true;
    }();
    (void)loaded;
}

namespace {
bool scaledScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() > 1.0;
}

// Ordinary words; the stand-in may set none of them wider than the bitmap face does.
const char* const kSampleWords[] = {"The",  "quick", "brown", "fox", "jumps",
                                    "over", "the",   "lazy",  "dog"};

bool noWider(const QFont& font, const QFontMetricsF& bitmap) {
    const QFontMetricsF metrics(font);
    for (const char* word : kSampleWords) {
        const QString text = QString::fromLatin1(word);
        if (metrics.horizontalAdvance(text) > bitmap.horizontalAdvance(text))
            return false;
    }
    return true;
}

// Bitmap glyphs drawn for 96 dpi would stay small between widened gaps on a scaled
// screen, so an outline face stands in there, fitted to the bitmap face's metrics (which
// do not change with the scale): the pixel size with the nearest line height, and the
// widest stretch at which no sample word comes out wider.
QFont outlineStandIn(const QFont& font) {
    QFont outline = font;
    outline.setStyleStrategy(QFont::ForceOutline);
    const QString family = QFontInfo(outline).family();
    if (family == QFontInfo(font).family()) {
        // Already an outline face; set unstretched so as not to take a stand-in's
        // stretch from the parent widget's font.
        outline = font;
        outline.setStretch(QFont::Unstretched);
        return outline;
    }
    outline.setFamily(family);

    const QFontMetricsF bitmap(font);
    const auto heightOff = [&](int px) {
        QFont sized = outline;
        sized.setPixelSize(px);
        return qAbs(QFontMetricsF(sized).height() - bitmap.height());
    };
    int px = font.pixelSize();
    while (heightOff(px + 1) < heightOff(px))
        ++px;
    while (px > 1 && heightOff(px - 1) < heightOff(px))
        --px;
    outline.setPixelSize(px);

    int fits = 50;
    int tooWide = 101;
    while (tooWide - fits > 1) {
        const int stretch = (fits + tooWide) / 2;
        outline.setStretch(stretch);
        (noWider(outline, bitmap) ? fits : tooWide) = stretch;
    }
    outline.setStretch(fits);
    return outline;
}
} // namespace

QFont pixelFont(const QString& family, int px) {
    QFont font(family);
    font.setPixelSize(px);
    font.setStyleHint(QFont::SansSerif);
    if (!scaledScreen())
        return font;
    static QHash<QPair<QString, int>, QFont> standIns;
    const QPair<QString, int> key(family, px);
    auto found = standIns.constFind(key);
    if (found == standIns.constEnd())
        found = standIns.insert(key, outlineStandIn(font));
    return *found;
}

} // namespace quillon
