/*
 * Builds a QImage from fuzzer bytes and describes an encoder mismatch on stderr. picture() reads
 * size, layout and colour table in that fixed order, moving m_at along, and fill() then spreads
 * what is left over the pixels. The same input and arguments thus give a new PictureInput the same
 * picture.
 */
#include "pictureinput.h"

#include "modelinfo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdio>

namespace {

constexpr int MaxPadding = 8;

int bitsPerPixel(QImage::Format format)
{
    // Asks Qt through a one-pixel image; picture() deals with Format_Invalid before it comes here.
    return QImage(1, 1, format).depth();
}

} // namespace

QRgb PictureInput::rgba()
{
    QRgb value = 0;
    // The first byte ends up highest, as alpha: 80 01 02 03 gives 0x80010203.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | byte();
    return value;
}

// Fills `size` bytes with the rest of the input, over and over; zeros when
// nothing is left.
void PictureInput::fill(uchar *target, size_t size)
{
    // m_at stays put while m_filled carries the place in the cycle into the next call. With 3
    // bytes left, a first fill of 5 takes bytes 0, 1, 2, 0, 1.
    const size_t left = m_size - qMin(m_at, m_size);
    for (size_t i = 0; i < size; ++i)
        target[i] = left ? m_data[m_at + (m_filled + i) % left] : 0;
    m_filled += size;
}

QImage PictureInput::picture(QImage::Format format, int maxSide, int maxPixels)
{
    const int width = int(word() % uint(maxSide + 1));
    int height = int(word() % uint(maxSide + 1));
    // Width 0 is kept from the division. With maxPixels 16384, 1000 x 1000 becomes 1000 x 16.
    if (width > 0 && width * height > maxPixels)
        height = maxPixels / width;
    m_layout = int(byte() % (MaxPadding + 2));

    QVector<QRgb> colorTable;
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
            || format == QImage::Format_Indexed8;
    if (indexed) {
        const int colors = format == QImage::Format_Indexed8 ? int(word() % 257) : int(byte() % 4);
        for (int i = 0; i < colors; ++i)
            colorTable.append(rgba());
    }

    QImage image;
    if (format == QImage::Format_Invalid) {
        // A null picture.
    } else if (m_layout == 0) {
        image = QImage(width, height, format);
        // A side of 0 makes a null image, which has no bits to fill.
        if (!image.isNull())
            fill(image.bits(), size_t(image.sizeInBytes()));
    } else {
        // Lines need not end on QImage's usual 4-byte boundary: 10 pixels at 1 bit with layout 2
        // take 2 + 1 = 3 bytes.
        const int bytesPerLine = (width * bitsPerPixel(format) + 7) / 8 + (m_layout - 1);
        m_outside.resize(size_t(qMax(bytesPerLine * height, 1)));
        fill(m_outside.data(), m_outside.size());
        // QImage uses this memory without copying it, so another picture() call, which may resize
        // m_outside, must wait until this image is done with.
        image = QImage(static_cast<const uchar *>(m_outside.data()), width, height, bytesPerLine,
                       format);
    }
    if (indexed && !image.isNull())
        image.setColorTable(colorTable);
    return image;
}

void reportEncoderDifference(const char *fuzzer, const QByteArray &actual,
                             const QByteArray &expected, const QImage &image,
                             const QString &panelName, const ModelInfo &panel, int layout)
{
    fprintf(stderr,
            "%s: the encoder differs from the reference encoder\n"
            "  panel %s (%d x %d, %s%s), picture format %d, %d x %d, %d bytes per line, %s, "
            "%d colours\n",
            fuzzer, panelName.toLatin1().constData(), panel.width, panel.height,
            panel.isRGB ? "colour" : "monochrome", panel.isRotated180 ? ", turned" : "",
            int(image.format()), image.width(), image.height(), int(image.bytesPerLine()),
            layout == 0 ? "own buffer" : "outside buffer", image.colorCount());
    // Returning here also keeps the loop below from indexing past the shorter stream.
    if (actual.size() != expected.size()) {
        fprintf(stderr, "  %d bytes, expected %d\n", actual.size(), expected.size());
        return;
    }
    const int lineBytes = panel.isRGB ? 3 * ((panel.width + 7) / 8) : (panel.width + 7) / 8;
    for (int i = 0; i < actual.size(); ++i) {
        if (actual.at(i) != expected.at(i)) {
            fprintf(stderr, "  line %d, byte %d: 0x%02x, expected 0x%02x\n", i / lineBytes,
                    i % lineBytes, uchar(actual.at(i)), uchar(expected.at(i)));
            return;
        }
    }
}
