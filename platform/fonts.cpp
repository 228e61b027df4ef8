#include "platform/fonts.h"

#include "platform/desktop.h"
#include "platform/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPair>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <system_error>

namespace quillon {

void loadClassicFaces() {
    static const bool loaded = [] {
        // Read here and handed over as bytes: a font engine given the name may open it
        // through the system's code page, which a folder's letters can lie outside.
        for (const QString& path : classicFaceFiles()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qCInfo(logFonts) << "no face file" << path << "- another face stands in";
            else if (QFontDatabase::addApplicationFontFromData(file.readAll()) < 0)
                qCWarning(logFonts) << "the face file" << path << "did not load";
        }
        return true;
    }();
    (void)loaded;
}

namespace {
bool isClassicFace(const QString& family) {
    return family == QLatin1String("MS Sans Serif") || family == QLatin1String("Small Fonts");
}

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
    const QString preferred = outlineFamily();
    // Where one is named, it stands in for the classic faces, which a font database may
    // count as scalable for their outline table, empty as it is.
    if (!preferred.isEmpty() && isClassicFace(font.family()))
        outline.setFamily(preferred);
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
    // The stand-in is fitted to the bitmap face itself.
    loadClassicFaces();
    static QHash<QPair<QString, int>, QFont> standIns;
    const QPair<QString, int> key(family, px);
    auto found = standIns.constFind(key);
    if (found == standIns.constEnd())
        found = standIns.insert(key, outlineStandIn(font));
    return *found;
}

void prepareFonts() {
    static const bool prepared = [] {
        loadClassicFaces();
        QFontDatabase::families();
        return true;
    }();
    (void)prepared;
}

void loadFontsOf(const QWidget* window) {
    QSet<QString> loaded;
    const auto load = [&loaded](const QFont& font) {
        if (!loaded.contains(font.key())) {
            loaded.insert(font.key());
            // Loads the engine for Latin text, the one captions are drawn with.
            (void)QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
        }
    };
    load(window->font());
    for (const QWidget* control : window->findChildren<QWidget*>())
        if (control->isVisibleTo(window))
            load(control->font());
}

FontPreparation::FontPreparation() {
    if (!fontsPreparedOnThread())
        return; // the first window prepares them
    try {
        thread_ = std::thread(prepareFonts);
    } catch (const std::system_error& e) {
        // The first window prepares the fonts itself.
        qCWarning(logFonts) << "no thread to prepare the fonts:" << e.what();
    }
}

FontPreparation::~FontPreparation() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace quillon
