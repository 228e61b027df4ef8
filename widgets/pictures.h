#pragma once

#include <QPixmap>

namespace quillon::pictures {

// The pixel-art pictures built into the program, at their drawn sizes.
QPixmap icon();       // window and program icon, 32 x 32, transparent background
QPixmap options();    // title-bar options icon, 10 x 9, on black
QPixmap closeCross(); // 4 x 4 glyph
QPixmap minus();      // 4 x 7 glyph
QPixmap plus();       // 5 x 7 glyph
QPixmap armour();     // 11 x 11 glyph
QPixmap shield();     // 11 x 11 glyph
QPixmap weapon();     // 9 x 11 glyph
// The About page's logo, 243 x 61: the program's name over the version given, an
// anvil on a tree stump at the right, on a transparent background.
QPixmap logo(const QString& version);

// The picture with every pixel of its bottom-left pixel's colour made transparent:
// glyphs and the options icon are drawn that way, so their background never shows.
QPixmap transparentGlyph(const QPixmap& picture);

} // namespace quillon::pictures
