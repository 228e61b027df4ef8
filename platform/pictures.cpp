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

QPixmap load(const char* file) {
    return QPixmap(QStringLiteral(":/pictures/") + QLatin1String(file));
}

} // namespace

QPixmap icon() {
    return load("icon.xpm");
}
QPixmap options() {
    return load("options.xpm");
}
QPixmap closeCross() {
    return load("close.xpm");
}
QPixmap minus() {
    return load("minus.xpm");
}
QPixmap plus() {
    return load("plus.xpm");
}
QPixmap armour() {
    return load("armour.xpm");
}
QPixmap shield() {
    return load("shield.xpm");
}
QPixmap weapon() {
    return load("weapon.xpm");
}

QPixmap logo() {
    QPixmap picture(243, 61);
    picture.fill(QGuiApplication::palette().color(QPalette::Window));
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

    QFont version = title;
    version.setBold(false);
    version.setPixelSize(12);
    p.setFont(version);
    p.setPen(QColor(0x40, 0x40, 0x48));
    p.drawText(QRect(9, 45, 180, 15), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + QStringLiteral(QUILLON_VERSION));

    p.drawPixmap(199, 17, load("anvil.xpm"));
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
