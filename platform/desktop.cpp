#include "platform/desktop.h"

#include <QGuiApplication>
#include <QPalette>

namespace quillon {

std::string defaultPlatformOptions() {
    return {};
}

void applyDesktopStyle() {
    // Qt's choice on Linux is the look the windows are laid out in already.
}

QStringList classicFaceFiles() {
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    return {folder + QStringLiteral("ms_sans_serif.ttf"),
            folder + QStringLiteral("small_fonts.ttf")};
}

bool fontsPreparedOnThread() {
    return true;
}

QString outlineFamily() {
    return {};
}

// No desktop colour for captions here: the palette's selection colours stand in.
QColor activeCaptionColor() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor captionTextColor() {
    return QGuiApplication::palette().color(QPalette::HighlightedText);
}

} // namespace quillon
