#include "platform/pictures.h"

#include <QBitmap>
#include <QImage>
#include <QString>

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
