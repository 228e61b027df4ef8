// Writes the program's icon as PNG files for the desktop's icon theme:
//   quillon_icons OUTPUT_DIR SIZE...
// gives OUTPUT_DIR/hicolor/SIZExSIZE/apps/quillon.png for every size.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {
#include "platform/pictures/icon.xpm"
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QImage picture(icon_xpm);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: the icon picture does not decode\n", argv[0]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "%s: bad size '%s'\n", argv[0], argv[i]);
            return 2;
        }
        // Pixel art: whole multiples keep hard pixel edges; smaller sizes are averaged.
        const auto mode =
            size % picture.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(size, size, Qt::IgnoreAspectRatio, mode);
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        const QString path = out.filePath(folder + QStringLiteral("/quillon.png"));
        if (!out.mkpath(folder) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}
