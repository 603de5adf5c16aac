#include "panelstream.h"

#include "canvas.h"

#include <QTransform>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace PanelStream {

void pack(const Canvas &canvas, char *out)
{
    // Bit k to bit 3k: one plane's part of a colour group.
    static const std::array<uint32_t, 256> everyThird = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t byte = 0; byte < 256; ++byte) {
            for (int k = 0; k < 8; ++k)
                t[byte] |= ((byte >> k) & 1) << (3 * k);
        }
        return t;
    }();
    const int width = canvas.width();
    const int groups = (width + 7) / 8;
    for (int y = 0; y < canvas.height(); ++y) {
        const uchar *rows[3] = {};
        for (int p = 0; p < canvas.planes(); ++p)
            rows[p] = canvas.line(p, y);
        // Bit k is whether pixel 8g + k is lit (128 or more); past the edge, dark.
        auto litBits = [width](const uchar *row, int g) -> uint32_t {
            const int x0 = g * 8;
            if (x0 + 8 <= width) {
                // The top bit of each of the eight bytes, gathered into one byte.
                const quint64 eight = qFromLittleEndian<quint64>(row + x0);
                return uint32_t(((eight & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
            }
            uint32_t bits = 0;
            for (int k = 0; x0 + k < width; ++k)
                bits |= uint32_t(row[x0 + k] >> 7) << k;
            return bits;
        };
        if (canvas.planes() == 1) {
            for (int g = 0; g < groups; ++g)
                *out++ = char(litBits(rows[0], g));
            continue;
        }
        for (int g = 0; g < groups; ++g) {
            const uint32_t value = everyThird[litBits(rows[0], g)] | everyThird[litBits(rows[1], g)] << 1
                                   | everyThird[litBits(rows[2], g)] << 2;
            *out++ = char(value & 0xff);
            *out++ = char((value >> 8) & 0xff);
            *out++ = char((value >> 16) & 0xff);
        }
    }
}

// Monochrome: bit k of byte j of a line is pixel 8j + k, 1 lit (white).
// Colour: every 3 bytes are a 24-bit value, least significant byte first, in
// which pixel 8j + k has red, green and blue at bits 3k, 3k + 1 and 3k + 2.
QImage decode(const QByteArray &stream, const ModelInfo &panel)
{
    const int width = panel.width;
    const int height = panel.height;
    const int lineBytes = panel.bytesPerLine();
    if (width <= 0 || height <= 0)
        return QImage();
    QByteArray data = stream.left(panel.bytesPerImage());
    if (data.size() < panel.bytesPerImage())
        data.append(QByteArray(panel.bytesPerImage() - data.size(), '\0'));

    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * lineBytes;
        uchar *out = image.scanLine(y);
        if (panel.isRGB) {
            for (int group = 0; group * 3 + 2 < lineBytes; ++group) {
                const uchar *bytes = line + group * 3;
                const quint32 value = bytes[0] | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16);
                for (int k = 0; k < 8 && group * 8 + k < width; ++k) {
                    uchar *pixel = out + (group * 8 + k) * 3;
                    pixel[0] = (value >> (3 * k)) & 1 ? 255 : 0;
                    pixel[1] = (value >> (3 * k + 1)) & 1 ? 255 : 0;
                    pixel[2] = (value >> (3 * k + 2)) & 1 ? 255 : 0;
                }
            }
        } else {
            for (int j = 0; j < lineBytes; ++j) {
                for (int k = 0; k < 8 && j * 8 + k < width; ++k) {
                    const uchar level = (line[j] >> k) & 1 ? 255 : 0;
                    uchar *pixel = out + (j * 8 + k) * 3;
                    pixel[0] = pixel[1] = pixel[2] = level;
                }
            }
        }
    }
    return image;
}

QImage asSeen(const QImage &pixels, const ModelInfo &panel)
{
    if (!panel.isRotated180 || pixels.isNull())
        return pixels;
    return pixels.mirrored(true, true);
}

View ownView(const ModelInfo &panel)
{
    return panel.width > panel.height ? View::Landscape : View::Portrait;
}

QImage inView(const QImage &seen, const ModelInfo &panel, View view)
{
    if (view == ownView(panel) || seen.isNull())
        return seen;
    return seen.transformed(QTransform().rotate(-90));
}

} // namespace PanelStream
