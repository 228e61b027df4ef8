#include "platform/displaytext.h"

#include <QByteArrayView>
#include <array>

namespace quillon {

namespace {

#ifndef Q_OS_WIN
// 0x80 to 0x9F; every other byte is the code point of the same number.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte <= 0x9F ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}
#endif

} // namespace

QString displayText(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    const auto size = static_cast<qsizetype>(bytes.size());
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes.data(), size);
#else
    const QByteArrayView view(bytes.data(), size);
    if (view.isValidUtf8())
        return QString::fromUtf8(view);
    return fromWindows1252(bytes);
#endif
}

} // namespace quillon
