// The built-in pictures and the transparency applied to glyphs.
#include "widgets/pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QSize>
#include <gtest/gtest.h>
#include <utility>

using namespace quillon;

namespace {

struct PictureRow {
    const char* name;
    QPixmap (*load)();
    QSize size;
    QRgb background; // bottom-left colour, left out when drawn as a glyph
    bool glyph;
};

const QRgb lightGrey = qRgb(192, 192, 192);
const QRgb black = qRgb(0, 0, 0);

const PictureRow pictureRows[] = {
    {"icon", pictures::icon, {32, 32}, 0, false},
    {"options", pictures::options, {10, 9}, black, true},
    {"close", pictures::closeCross, {4, 4}, lightGrey, true},
    {"minus", pictures::minus, {4, 7}, lightGrey, true},
    {"plus", pictures::plus, {5, 7}, lightGrey, true},
    {"armour", pictures::armour, {11, 11}, lightGrey, true},
    {"shield", pictures::shield, {11, 11}, lightGrey, true},
    {"weapon", pictures::weapon, {9, 11}, lightGrey, true},
};

QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

#include "widgets/pictures/anvil.xpm"
#include "widgets/pictures/armour.xpm"
#include "widgets/pictures/close.xpm"
#include "widgets/pictures/icon.xpm"
#include "widgets/pictures/minus.xpm"
#include "widgets/pictures/options.xpm"
#include "widgets/pictures/plus.xpm"
#include "widgets/pictures/shield.xpm"
#include "widgets/pictures/weapon.xpm"

// The program reads its pictures itself; every one comes out as Qt's own reader reads it.
TEST(Pictures, EveryPictureReadsPixelForPixelAsQtReadsIt) {
    const std::pair<QPixmap (*)(), const char* const*> pictures[] = {
        {pictures::icon, icon_xpm},        {pictures::options, options_xpm},
        {pictures::closeCross, close_xpm}, {pictures::minus, minus_xpm},
        {pictures::plus, plus_xpm},        {pictures::armour, armour_xpm},
        {pictures::shield, shield_xpm},    {pictures::weapon, weapon_xpm},
    };
    for (const auto& [load, xpm] : pictures) {
        SCOPED_TRACE(xpm[0]);
        const QImage qt = argb(QPixmap(xpm));
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(argb(load()), qt);
    }
    // The anvil is drawn into the logo, at the right and 17 pixels down.
    const QImage anvil = argb(QPixmap(anvil_xpm));
    const QImage logo = argb(pictures::logo(QStringLiteral("1.0.0")));
    for (int y = 0; y < anvil.height(); ++y)
        for (int x = 0; x < anvil.width(); ++x)
            if (qAlpha(anvil.pixel(x, y)) == 255) {
                ASSERT_EQ(logo.pixel(199 + x, 17 + y), anvil.pixel(x, y)) << x << "," << y;
            }
}

TEST(Pictures, EveryPictureLoadsWithItsSize) {
    for (const PictureRow& row : pictureRows) {
        const QPixmap picture = row.load();
        ASSERT_FALSE(picture.isNull()) << row.name;
        EXPECT_EQ(picture.size(), row.size) << row.name;
    }
}

TEST(Pictures, IconHasATransparentBackground) {
    const QImage icon = argb(pictures::icon());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
}

// Glyphs lose exactly their background: the bottom-left pixel is the background
// colour and the subject is drawn without it, so something visible stays.
TEST(Pictures, GlyphsLoseOnlyTheirBackground) {
    for (const PictureRow& row : pictureRows) {
        if (!row.glyph)
            continue;
        const QImage drawn = argb(row.load());
        ASSERT_FALSE(drawn.isNull()) << row.name;
        EXPECT_EQ(drawn.pixel(0, drawn.height() - 1), row.background) << row.name;

        const QImage shown = argb(pictures::transparentGlyph(row.load()));
        int visible = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const bool background = drawn.pixel(x, y) == row.background;
                EXPECT_EQ(qAlpha(shown.pixel(x, y)), background ? 0 : 255)
                    << row.name << " at " << x << "," << y;
                visible += background ? 0 : 1;
            }
        EXPECT_GT(visible, 0) << row.name;
    }
}

TEST(Pictures, TransparentGlyphDropsTheBottomLeftColourAndKeepsTheRest) {
    const QRgb red = qRgb(255, 0, 0), nearRed = qRgb(254, 0, 0), blue = qRgb(0, 0, 255);
    // Bottom-left is red; red appears elsewhere too, and a colour one step off must stay.
    const QRgb pixels[2][3] = {{blue, red, nearRed}, {red, blue, red}};
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);

    const QImage shown = argb(pictures::transparentGlyph(QPixmap::fromImage(image)));
    ASSERT_EQ(shown.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            if (pixels[y][x] == red) {
                EXPECT_EQ(qAlpha(shown.pixel(x, y)), 0) << x << "," << y;
            } else {
                EXPECT_EQ(shown.pixel(x, y), pixels[y][x]) << x << "," << y;
            }
        }
}

// The logo sits on the window colour and has lettering at the left and the anvil at the
// right, so neither half may be a flat fill.
// Clear around the drawing, so the page it sits on shows through.
TEST(Pictures, LogoIsDrawnOnAClearBackground) {
    const QImage logo = argb(pictures::logo(QStringLiteral("1.0.0")));
    ASSERT_EQ(logo.size(), QSize(243, 61));
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(242, 60)), 0);
    for (const auto& [left, right] : {std::pair{0, 190}, std::pair{190, 243}}) {
        QSet<QRgb> colours;
        int dark = 0;
        for (int y = 0; y < logo.height(); ++y)
            for (int x = left; x < right; ++x) {
                colours.insert(logo.pixel(x, y));
                dark += qAlpha(logo.pixel(x, y)) == 255 && qGray(logo.pixel(x, y)) < 80 ? 1 : 0;
            }
        EXPECT_GT(colours.size(), 4) << left;
        EXPECT_GT(dark, 50) << left;
    }
}

TEST(Pictures, TransparentGlyphOfNothingIsNothing) {
    EXPECT_TRUE(pictures::transparentGlyph(QPixmap()).isNull());
}

} // namespace
