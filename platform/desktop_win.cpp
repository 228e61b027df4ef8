#include "platform/desktop.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <windows.h>

namespace quillon {

namespace {
QColor systemColor(int index) {
    const COLORREF colour = GetSysColor(index);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
} // namespace

std::string defaultPlatformOptions() {
    return "windows:fontengine=freetype";
}

void applyDesktopStyle() {
    // The Linux look, over the palette Qt takes from the system's colours: button face,
    // window text and the rest. The native style would draw the drop-down's own arrow.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

QStringList classicFaceFiles() {
    // DejaVu Sans is the face Linux desktops give sans-serif text, so a scaled screen
    // draws the captions as it does there.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
    QStringList files;
    for (const char* name :
         {"ms_sans_serif.ttf", "small_fonts.ttf", "DejaVuSans.ttf", "DejaVuSansCondensed.ttf"})
        files << folder + QString::fromLatin1(name);
    return files;
}

bool fontsPreparedOnThread() {
    return false;
}

QString outlineFamily() {
    return QStringLiteral("DejaVu Sans");
}

QColor activeCaptionColor() {
    return systemColor(COLOR_ACTIVECAPTION);
}

QColor captionTextColor() {
    return systemColor(COLOR_CAPTIONTEXT);
}

} // namespace quillon
