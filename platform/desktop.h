#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <string>

namespace quillon {

// What differs between the desktops the windows are dressed for; one source file per
// desktop implements it (desktop.cpp, desktop_win.cpp).

// Platform options asked of Qt when the user has chosen none, or empty for Qt's own.
// On Windows the faces are drawn by FreeType, as on Linux, so that the bitmap faces
// loaded below draw in the same pixels.
std::string defaultPlatformOptions();

// Gives the application the look its windows are laid out in, once the application
// object exists: the style Qt uses on Linux, with the desktop's own colours.
void applyDesktopStyle();

// The font files loaded for the layout's faces: the free builds of the classic bitmap
// faces (ms_sans_serif.ttf, small_fonts.ttf) from the system's font package outside
// Windows; on Windows from the program's own "fonts" folder, with the outline face that
// stands in for them on a scaled screen.
QStringList classicFaceFiles();

// Whether the font list may be filled and the faces registered on a thread of their own
// while the windows are built. Not on Windows: its font database, reading the system's
// fonts, crashes now and then when the main thread asks it for a font meanwhile.
bool fontsPreparedOnThread();

// The outline face that stands in for a bitmap face on a scaled screen, or empty where
// the system's font matching chooses the one it prefers for sans-serif text.
QString outlineFamily();

// System colours of a window caption.
QColor activeCaptionColor();
QColor captionTextColor();

} // namespace quillon
