#include "widgets/pictures.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace quillon::pictures {

namespace {
// Compiled in and decoded straight from the arrays: reading them as files would make Qt
// scan and load its image-format plugins at start-up.
#include "widgets/pictures/anvil.xpm"
#include "widgets/pictures/armour.xpm"
#include "widgets/pictures/close.xpm"
#include "widgets/pictures/icon.xpm"
#include "widgets/pictures/minus.xpm"
#include "widgets/pictures/options.xpm"
#include "widgets/pictures/plus.xpm"
#include "widgets/pictures/shield.xpm"
#include "widgets/pictures/weapon.xpm"

// Our pictures use one character a pixel and "#RRGGBB" or "None" colours; that much is
// read here. Qt's own reader would page in its colour-name table and parse code at every
// start for a handful of tiny pictures.
QImage readXpm(const char* const* xpm) {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
        perPixel != 1 || width <= 0 || height <= 0 || colours <= 0 || colours > 256)
        return {};
    QRgb table[256] = {}; // a character with no colour reads as clear
    for (int i = 1; i <= colours; ++i) {
        const char* line = xpm[i];
        const char* value = std::strstr(line + 1, " c ");
        if (!line[0] || !value)
            return {};
        value += 3;
        unsigned rgb = 0;
        if (std::strcmp(value, "None") == 0)
            table[static_cast<unsigned char>(line[0])] = qRgba(0, 0, 0, 0);
        else if (std::sscanf(value, "#%6x", &rgb) == 1)
            table[static_cast<unsigned char>(line[0])] = 0xff000000u | rgb;
        else
            return {};
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        if (std::strlen(row) < static_cast<size_t>(width))
            return {};
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            pixels[x] = table[static_cast<unsigned char>(row[x])];
    }
    return image;
}

QPixmap decoded(const char* const* xpm) {
    return QPixmap::fromImage(readXpm(xpm));
}
} // namespace

QPixmap icon() {
    return decoded(icon_xpm);
}
QPixmap options() {
    return decoded(options_xpm);
}
QPixmap closeCross() {
    return decoded(close_xpm);
}
QPixmap minus() {
    return decoded(minus_xpm);
}
QPixmap plus() {
    return decoded(plus_xpm);
}
QPixmap armour() {
    return decoded(armour_xpm);
}
QPixmap shield() {
    return decoded(shield_xpm);
}
QPixmap weapon() {
    return decoded(weapon_xpm);
}

QPixmap logo(const QString& version) {
    QPixmap picture(243, 61);
    // Clear, so that it sits on whatever its page is drawn with.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Painted rather than stored, so the version is always the build's own.
    QFont title;
    title.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Nimbus Roman"),
                       QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")});
    title.setStyleHint(QFont::Serif);
    title.setBold(true);
    title.setPixelSize(42);
    p.setFont(title);
    p.setPen(QColor(0x20, 0x24, 0x40));
    p.drawText(QRect(6, 0, 188, 46), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quillon"));

    QFont small = title;
    small.setBold(false);
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(0x40, 0x40, 0x48));
    p.drawText(QRect(9, 45, 180, 15), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + version);

    p.drawPixmap(199, 17, decoded(anvil_xpm));
    return picture;
}

QPixmap transparentGlyph(const QPixmap& picture) {
    if (picture.isNull())
        return picture;
    // One pixel format throughout, so the key colour compares equal to its own pixels.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (pixels[x] == key)
                pixels[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

} // namespace quillon::pictures
