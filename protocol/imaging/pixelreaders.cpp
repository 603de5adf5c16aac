#include "pixelreaders.h"

#include <QTransform>
#include <QVector>

#include <vector>

namespace PixelReaders {

// ARGB32 through the painter's premultiplied 16-bit pipeline and back: how a
// channel value comes out for each alpha (alpha 0 gives black, alpha 1 shifts
// some values by one). The exact values depend on which of Qt's conversion
// routines the processor runs, so they are taken from Qt once, by doubling a
// 256 x 256 picture of every alpha and value.
const uchar *argb32RoundTrip()
{
    static const std::vector<uchar> table = [] {
        QImage probe(256, 256, QImage::Format_ARGB32);
        for (int a = 0; a < 256; ++a) {
            auto *line = reinterpret_cast<QRgb *>(probe.scanLine(a));
            for (int c = 0; c < 256; ++c)
                line[c] = qRgba(c, c, c, a);
        }
        // Twice as wide: target pixel 2c samples source pixel c.
        const QImage doubled = probe.transformed(QTransform::fromScale(2, 1), Qt::FastTransformation);
        std::vector<uchar> values(256 * 256);
        for (int a = 0; a < 256; ++a) {
            const auto *line = reinterpret_cast<const QRgb *>(doubled.constScanLine(a));
            for (int c = 0; c < 256; ++c)
                values[size_t(a) * 256 + size_t(c)] = uchar(qGreen(line[2 * c]));
        }
        return values;
    }();
    return table.data();
}

// Where Qt's conversion takes four pixels at a time but not eight (SSE4.1,
// as in builds without AVX2 such as MinGW's), it converts the last (width % 4)
// pixels of a painted line one by one, rounding some values the other way.
// Taken from Qt the same way, from lines of three pixels doubled to six, whose
// last two are such pixels: one line for each alpha and value, in pictures of
// 64 alphas (the painter's coordinates stay below 32768).
const uchar *argb32RoundTripAtLineEnd()
{
    static const std::vector<uchar> table = [] {
        constexpr int Alphas = 64;
        std::vector<uchar> values(256 * 256);
        for (int first = 0; first < 256; first += Alphas) {
            QImage probe(3, Alphas * 256, QImage::Format_ARGB32);
            for (int i = 0; i < Alphas * 256; ++i) {
                auto *line = reinterpret_cast<QRgb *>(probe.scanLine(i));
                const int c = i & 0xff;
                line[0] = line[1] = line[2] = qRgba(c, c, c, first + (i >> 8));
            }
            const QImage doubled = probe.transformed(QTransform::fromScale(2, 1), Qt::FastTransformation);
            for (int i = 0; i < Alphas * 256; ++i) {
                const auto *line = reinterpret_cast<const QRgb *>(doubled.constScanLine(i));
                values[size_t(first) * 256 + size_t(i)] = uchar(qGreen(line[5]));
            }
        }
        return values;
    }();
    return table.data();
}

std::array<quint32, 256> indexColors(const QImage &image, bool fitAppends)
{
    QVector<QRgb> table = image.colorTable();
    std::array<quint32, 256> colors{};
    if (image.depth() == 1) {
        if (table.size() < 2) {
            if (table.isEmpty())
                table << 0xff000000;
            table << 0xffffffff;
        }
    } else {
        if (fitAppends && table.size() < 256)
            table.append(0x0);
        if (table.isEmpty()) {
            for (int i = 0; i < 256; ++i)
                colors[size_t(i)] = quint32(i) * 0x010101u;
            return colors;
        }
    }
    for (int i = 0; i < 256 && i < table.size(); ++i)
        colors[size_t(i)] = rgbOf(table.at(i));
    return colors;
}

} // namespace PixelReaders
