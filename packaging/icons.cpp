// Writes the program's icon, drawn at the sizes asked for:
//   quillon_icons OUTPUT_DIR SIZE...     OUTPUT_DIR/hicolor/SIZExSIZE/apps/quillon.png
//                                        for every size, for the desktop's icon theme
//   quillon_icons --ico FILE SIZE...     one Windows icon file holding every size
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
#include "widgets/pictures/icon.xpm"

QImage drawn(const QImage& picture, int size) {
    // Pixel art: whole multiples keep hard pixel edges; smaller sizes are averaged.
    const auto mode =
        size % picture.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return picture.convertToFormat(QImage::Format_ARGB32)
        .scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

void appendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// An icon file whose images are PNG streams, as Windows reads them since Vista: a
// header, one 16-byte entry per image, then the images. A size of 256 is written as 0.
bool writeIco(const QImage& picture, const QList<int>& sizes, const QString& path) {
    QList<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!drawn(picture, size).save(&buffer, "PNG"))
            return false;
        images.append(png);
    }
    QByteArray out;
    appendLittleEndian(out, 0, 2); // reserved
    appendLittleEndian(out, 1, 2); // an icon, not a cursor
    appendLittleEndian(out, quint32(sizes.size()), 2);
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint32 side = sizes[i] >= 256 ? 0 : quint32(sizes[i]);
        appendLittleEndian(out, side, 1);
        appendLittleEndian(out, side, 1);
        appendLittleEndian(out, 0, 1);  // no palette
        appendLittleEndian(out, 0, 1);  // reserved
        appendLittleEndian(out, 1, 2);  // colour planes
        appendLittleEndian(out, 32, 2); // bits per pixel
        appendLittleEndian(out, quint32(images[i].size()), 4);
        appendLittleEndian(out, offset, 4);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& png : images)
        out.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

bool writeThemePngs(const QImage& picture, const QList<int>& sizes, const QString& folder) {
    const QDir out(folder);
    for (const int size : sizes) {
        const QString sub = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        const QString path = out.filePath(sub + QStringLiteral("/quillon.png"));
        if (!out.mkpath(sub) || !drawn(picture, size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const bool ico = argc > 1 && std::strcmp(argv[1], "--ico") == 0;
    const int first = ico ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: %s [--ico FILE | OUTPUT_DIR] SIZE...\n", argv[0]);
        return 2;
    }
    const QImage picture(icon_xpm);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: the icon picture does not decode\n", argv[0]);
        return 1;
    }
    QList<int> sizes;
    for (int i = first + 1; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 256) {
            std::fprintf(stderr, "%s: bad size '%s'\n", argv[0], argv[i]);
            return 2;
        }
        sizes.append(size);
    }
    const QString target = QString::fromLocal8Bit(argv[first]);
    if (ico) {
        if (!writeIco(picture, sizes, target)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[first]);
            return 1;
        }
        return 0;
    }
    return writeThemePngs(picture, sizes, target) ? 0 : 1;
}
