// Feeds arbitrary small pictures of every QImage format, in buffers of their
// own or over outside memory with any line length, to the encoder for every
// panel, and holds the stream byte for byte to the literal Qt path of the
// tests.
//
// The input, in order (missing bytes read as 0):
//   1 byte   the format: byte % NImageFormats; Format_Invalid stands for a
//            null QImage();
//   1 byte   the panel: byte % the catalogue's size, in catalogue order;
//   2 + 2    width and height, little-endian, each % 1025; the height is cut
//            so that the picture has at most 16384 pixels;
//   1 byte   where the pixels live: byte % 10; 0 is QImage's own buffer,
//            1 to 9 an outside buffer with 0 to 8 bytes beyond each line;
//   colour table, for Mono and MonoLSB 1 byte (count % 4), for Indexed8
//            2 bytes little-endian (count % 257), then 4 bytes per entry;
//   the rest the pixel bytes, line by line, repeated as long as needed;
//            padding is filled as well, so that reading it shows.

#include "imageencoder.h"
#include "modelinfo.h"
#include "referenceencoder.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MaxSide = 1024;
constexpr int MaxPixels = 16384;
constexpr int MaxPadding = 8;

// Qt warns about odd pictures (a colour index past the table, say), which
// is what this feeds it; only a fatal message matters.
void quietLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        abort();
    }
}

class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint word()
    {
        const uint low = byte();
        return low | (byte() << 8);
    }
    QRgb rgba()
    {
        QRgb value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return value;
    }

    // Fills `size` bytes with the rest of the input, over and over; zeros
    // when nothing is left.
    void fill(uchar *target, size_t size)
    {
        const size_t left = m_size - qMin(m_at, m_size);
        for (size_t i = 0; i < size; ++i)
            target[i] = left ? m_data[m_at + (m_filled + i) % left] : 0;
        m_filled += size;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
    size_t m_filled = 0;
};

int bitsPerPixel(QImage::Format format)
{
    return QImage(1, 1, format).depth();
}

// The first difference of two streams of one panel, as "line l, byte b".
void reportDifference(const QByteArray &actual, const QByteArray &expected, const QImage &image,
                      const QString &panelName, const ModelInfo &panel, int layout)
{
    fprintf(stderr,
            "fuzz_imageencoder: the encoder differs from the reference encoder\n"
            "  panel %s (%d x %d, %s%s), picture format %d, %d x %d, %d bytes per line, %s, "
            "%d colours\n",
            panelName.toLatin1().constData(), panel.width, panel.height,
            panel.isRGB ? "colour" : "monochrome", panel.isRotated180 ? ", turned" : "",
            int(image.format()), image.width(), image.height(), int(image.bytesPerLine()),
            layout == 0 ? "own buffer" : "outside buffer", image.colorCount());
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    const auto format = QImage::Format(input.byte() % QImage::NImageFormats);
    const int panelIndex = int(input.byte() % uint(modelCatalog.size()));
    const int width = int(input.word() % (MaxSide + 1));
    int height = int(input.word() % (MaxSide + 1));
    if (width > 0 && width * height > MaxPixels)
        height = MaxPixels / width;
    const int layout = int(input.byte() % (MaxPadding + 2));

    QVector<QRgb> colorTable;
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
            || format == QImage::Format_Indexed8;
    if (indexed) {
        const int colors = format == QImage::Format_Indexed8 ? int(input.word() % 257)
                                                             : int(input.byte() % 4);
        for (int i = 0; i < colors; ++i)
            colorTable.append(input.rgba());
    }

    // The outside buffer lives as long as the picture that reads it.
    std::vector<uchar> outside;
    QImage image;
    if (format == QImage::Format_Invalid) {
        // A null picture.
    } else if (layout == 0) {
        image = QImage(width, height, format);
        if (!image.isNull())
            input.fill(image.bits(), size_t(image.sizeInBytes()));
    } else {
        const int bytesPerLine = (width * bitsPerPixel(format) + 7) / 8 + (layout - 1);
        outside.resize(size_t(qMax(bytesPerLine * height, 1)));
        input.fill(outside.data(), outside.size());
        image = QImage(static_cast<const uchar *>(outside.data()), width, height, bytesPerLine,
                       format);
    }
    if (indexed && !image.isNull())
        image.setColorTable(colorTable);

    const auto panel = modelCatalog.cbegin() + panelIndex;
    const QByteArray actual = ImageEncoder::encode(image, panel.value());
    const QByteArray expected = ReferenceEncoder::encode(image, panel.value());
    if (actual != expected) {
        reportDifference(actual, expected, image, panel.key(), panel.value(), layout);
        abort();
    }
    return 0;
}
