/*
 * Builds a panel's byte stream in two stages. canvas() does the geometry with Qt image calls and
 * gives an RGB888 image of the panel's size. encode() spreads that over three int planes, greys
 * them for a monochrome panel, reduces them to 0 or 255 and packs eight pixels at a time. The
 * planes are changed in place, so the order of the steps and of the pixels decides the bytes.
 */
#include "referenceencoder.h"

#include <QImage>
#include <QTransform>

#include <vector>

namespace ReferenceEncoder {

QImage canvas(const QImage &image, const ModelInfo &panel)
{
    const int W = panel.width;
    const int H = panel.height;

    // 1. Orientation.
    const bool panelLandscape = W > H;
    // A square counts as portrait, so a 100 x 100 picture is turned for a 400 x 240 panel.
    const bool imageLandscape = image.width() > image.height();
    QTransform transform;
    if (panelLandscape != imageLandscape)
        transform.rotate(90);
    // Adds to the quarter turn, if there is one, so both happen in a single transformation.
    if (panel.isRotated180)
        transform.rotate(180);

    // 2. Turn, 3. fit, 4. place, 5. convert. Qt turns 16-bit pixels by a
    // quarter stepping from line to line by whole pixels; a picture on lines
    // of an odd number of bytes is turned from a copy on Qt's own lines.
    const bool quarter = panelLandscape != imageLandscape;
    const QImage source = quarter && image.depth() == 16 && image.bytesPerLine() % 2 != 0 ? image.copy() : image;
    const QImage turned = source.transformed(transform, Qt::FastTransformation);
    // One side stays short unless the shapes match: 300 x 300 on a 400 x 240 panel becomes 240 x
    // 240.
    const QImage fitted = turned.scaled(W, H, Qt::KeepAspectRatio, Qt::FastTransformation);
    // The area beyond the picture is filled with pixel value 0, which in an indexed picture is the
    // first colour of its table. Converting to RGB888 before this step would make that strip black
    // instead.
    const QImage placed = fitted.copy(0, 0, W, H);
    return placed.convertToFormat(QImage::Format_RGB888);
}

QByteArray encode(const QImage &image, const ModelInfo &panel)
{
    const int W = panel.width;
    const int H = panel.height;
    const int groups = (W + 7) / 8;
    const int lineBytes = panel.isRGB ? 3 * groups : groups;
    QByteArray stream;
    // A null picture still gives a stream of full length: 400 x 240 in monochrome is 50 * 240 =
    // 12000 zero bytes.
    if (image.isNull())
        return QByteArray(lineBytes * H, '\0');

    // 1. to 5.
    const QImage canvas = ReferenceEncoder::canvas(image, panel);

    // Samples as plain ints, channel by channel: red, green, blue.
    std::vector<int> samples[3];
    for (auto &plane : samples)
        plane.assign(size_t(W) * size_t(H), 0);
    auto at = [W](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            samples[0][at(x, y)] = qRed(pixel);
            samples[1][at(x, y)] = qGreen(pixel);
            samples[2][at(x, y)] = qBlue(pixel);
        }
    }

    // 6. Grey for monochrome panels.
    if (!panel.isRGB) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const int g = (30 * samples[0][at(x, y)] + 59 * samples[1][at(x, y)]
                               + 11 * samples[2][at(x, y)]) / 100;
                // All three planes get the same grey, so the diffusion needs no case for
                // monochrome and the packing can read any one of them.
                samples[0][at(x, y)] = samples[1][at(x, y)] = samples[2][at(x, y)] = g;
            }
        }
    }

    // 7. Atkinson error diffusion, pixel by pixel, red then green then blue.
    static const int neighbours[6][2] = {{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}};
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            for (auto &plane : samples) {
                const int v = plane[at(x, y)];
                const int now = v < 128 ? 0 : 255;
                plane[at(x, y)] = now;
                // The eighth is cut toward zero before it is shared: v = 100 gives d = 12, v = 200
                // gives -55 / 8 = -6. Six neighbours take one share each, so part of the error is
                // dropped.
                const int d = (v - now) / 8;
                for (const auto &n : neighbours) {
                    const int nx = x + n[0];
                    const int ny = y + n[1];
                    if (nx < 0 || nx >= W || ny < 0 || ny >= H)
                        continue;
                    int &s = plane[at(nx, ny)];
                    s += d;
                    // Clamped after each share: what goes beyond 0 or 255 is lost at once and
                    // cannot offset a later share.
                    if (s < 0)
                        s = 0;
                    if (s > 255)
                        s = 255;
                }
            }
        }
    }

    // 8. Pack line by line, eight pixels at a time.
    auto sample = [&](int channel, int x, int y) { return x < W ? samples[channel][at(x, y)] : 0; };
    for (int y = 0; y < H; ++y) {
        for (int x0 = 0; x0 < W; x0 += 8) {
            if (!panel.isRGB) {
                int byte = 0;
                // Runs over all eight positions even at the right edge, where sample() gives 0 and
                // the bit stays clear.
                for (int k = 0; k < 8; ++k) {
                    if (sample(1, x0 + k, y) > 128)
                        byte |= 1 << k;
                }
                stream.append(char(byte));
            } else {
                quint32 value = 0;
                for (int k = 0; k < 8; ++k) {
                    for (int channel = 0; channel < 3; ++channel) {
                        // Three bits per pixel, red lowest: blue of pixel 7 is bit 3 * 7 + 2 = 23,
                        // the last of the three bytes.
                        if (sample(channel, x0 + k, y) > 128)
                            value |= 1u << (3 * k + channel);
                    }
                }
                stream.append(char(value & 0xff));
                stream.append(char((value >> 8) & 0xff));
                stream.append(char((value >> 16) & 0xff));
            }
        }
    }
    return stream;
}

} // namespace ReferenceEncoder
