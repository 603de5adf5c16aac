#include "panelstream.h"

namespace PanelStream {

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

} // namespace PanelStream
