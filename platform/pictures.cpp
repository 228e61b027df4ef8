#include "platform/pictures.h"

#include <QBitmap>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace quillon::pictures {

namespace {
// Compiled in and decoded straight from the arrays: reading them as files would make Qt
// scan and load its image-format plugins at start-up.
#include "platform/pictures/anvil.xpm"
#include "platform/pictures/armour.xpm"
#include "platform/pictures/close.xpm"
#include "platform/pictures/icon.xpm"
#include "platform/pictures/minus.xpm"
#include "platform/pictures/options.xpm"
#include "platform/pictures/plus.xpm"
#include "platform/pictures/shield.xpm"
#include "platform/pictures/weapon.xpm"
} // namespace

QPixmap icon() {
    return QPixmap(icon_xpm);
}
QPixmap options() {
    return QPixmap(options_xpm);
}
QPixmap closeCross() {
    return QPixmap(close_xpm);
}
QPixmap minus() {
    return QPixmap(minus_xpm);
}
QPixmap plus() {
    return QPixmap(plus_xpm);
}
QPixmap armour() {
    return QPixmap(armour_xpm);
}
QPixmap shield() {
    return QPixmap(shield_xpm);
}
QPixmap weapon() {
    return QPixmap(weapon_xpm);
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

    p.drawPixmap(199, 17, QPixmap(anvil_xpm));
    return picture;
}

QPixmap transparentGlyph(const QPixmap& picture) {
    if (picture.isNull())
        return picture;
    // One pixel format throughout, so the key colour compares equal to its own pixels.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    QPixmap result = QPixmap::fromImage(image);
    result.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    return result;
}

} // namespace quillon::pictures
