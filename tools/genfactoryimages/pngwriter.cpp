/*
 * Turns a QImage into the bytes of a complete PNG file held in memory. encodePng converts the
 * picture to 32-bit ARGB, maps the kind to header fields, then emits signature, IHDR, PLTE for the
 * palette kinds, IDAT and IEND, the order PNG requires. Each image line is packed into samples,
 * filtered against the unfiltered line above it and appended to one buffer, which is compressed in
 * a single piece. Nothing is kept between calls except the checksum table.
 */
#include "pngwriter.h"

#include <QtEndian>

#include <array>
#include <cstdlib>

namespace {

// The table is built on the first call and reused. The register starts as all ones and is inverted
// at the end, as PNG's CRC demands; the text "123456789" gives 0xCBF43926.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers most significant byte first whatever the host's order: 800 becomes 00 00
// 03 20.
void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &payload)
{
    // The checksum covers type and payload, so both are joined first; the length field counts the
    // payload alone. An empty IEND thus has length 0 but still a checksum over its four letters.
    QByteArray typed(type, 4);
    typed.append(payload);
    appendBigEndian(out, quint32(payload.size()));
    out.append(typed);
    appendBigEndian(out, crc32(typed));
}

bool lit(int sample)
{
    return sample >= 128;
}

// Yellow (255, 255, 0) gives 1 + 2 = 3. The PLTE loop in encodePng decodes the same bits, so the
// two must change together.
int colourCode(QRgb pixel)
{
    return (lit(qRed(pixel)) ? 1 : 0) | (lit(qGreen(pixel)) ? 2 : 0) | (lit(qBlue(pixel)) ? 4 : 0);
}

// One image line as PNG samples, before filtering.
QByteArray packLine(const QImage &image, int y, PngKind kind)
{
    // Reading the line as QRgb relies on the ARGB32 conversion at the start of encodePng.
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    const int width = image.width();
    QByteArray out;
    switch (kind) {
    case PngKind::Rgb8:
    case PngKind::Rgba8:
        for (int x = 0; x < width; ++x) {
            out.append(char(qRed(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qBlue(line[x])));
            if (kind == PngKind::Rgba8)
                out.append(char(qAlpha(line[x])));
        }
        break;
    case PngKind::Grey8:
        for (int x = 0; x < width; ++x)
            out.append(char(qGreen(line[x])));
        break;
    case PngKind::Grey1:
    case PngKind::Palette1:
        // Rounded up to whole bytes, with unused bits left 0: 10 pixels need 2 bytes. The leftmost
        // pixel takes the top bit, so x = 9 sets 0x40 in byte 1.
        out.fill(0, (width + 7) / 8);
        for (int x = 0; x < width; ++x) {
            if (lit(qGreen(line[x])))
                out[x / 8] = char(quint8(out[x / 8]) | (0x80 >> (x % 8)));
        }
        break;
    case PngKind::Palette4:
        out.fill(0, (width + 1) / 2);
        for (int x = 0; x < width; ++x) {
            // The left pixel of each pair goes into the high four bits.
            const int shift = (x % 2) ? 0 : 4;
            out[x / 2] = char(quint8(out[x / 2]) | (colourCode(line[x]) << shift));
        }
        break;
    }
    return out;
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    // Ties must fall to a, then b, then c, because a decoder repeats this choice. With a = 10, b =
    // 20, c = 10, p is 20 and b wins.
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Expects previous to be as long as line. Both hold unfiltered bytes, and neighbours left of the
// first pixel count as 0.
QByteArray filterLine(int type, const QByteArray &line, const QByteArray &previous, int bytesPerPixel)
{
    QByteArray out(line.size() + 1, 0);
    out[0] = char(type);
    for (int i = 0; i < line.size(); ++i) {
        const int x = quint8(line[i]);
        const int a = i >= bytesPerPixel ? quint8(line[i - bytesPerPixel]) : 0;
        const int b = quint8(previous[i]);
        const int c = i >= bytesPerPixel ? quint8(previous[i - bytesPerPixel]) : 0;
        int predictor = 0;
        switch (type) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = paeth(a, b, c); break;
        default: break;
        }
        // The difference wraps modulo 256: 5 - 10 is stored as 251, and adding 10 gives 5 again.
        out[i + 1] = char(quint8(x - predictor));
    }
    return out;
}

// The usual heuristic: the filter whose output, read as signed bytes, sums smallest.
QByteArray bestFilteredLine(const QByteArray &line, const QByteArray &previous, int bytesPerPixel)
{
    QByteArray best;
    long bestCost = -1;
    for (int type = 0; type <= 4; ++type) {
        const QByteArray candidate = filterLine(type, line, previous, bytesPerPixel);
        long cost = 0;
        for (int i = 1; i < candidate.size(); ++i)
            cost += std::abs(int(qint8(candidate[i])));
        // The strict comparison keeps the lowest filter type on a tie; -1 marks that no candidate
        // has been taken yet.
        if (bestCost < 0 || cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    }
    return best;
}

} // namespace

QByteArray encodePng(const QImage &source, PngKind kind)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    int bitDepth = 8;
    int colourType = 2;
    int bytesPerPixel = 3;
    switch (kind) {
    case PngKind::Rgb8: break;
    case PngKind::Rgba8: colourType = 6; bytesPerPixel = 4; break;
    case PngKind::Grey8: colourType = 0; bytesPerPixel = 1; break;
    // Filters work on whole bytes, so pixels smaller than a byte use a distance of 1.
    case PngKind::Grey1: colourType = 0; bitDepth = 1; bytesPerPixel = 1; break;
    case PngKind::Palette1: colourType = 3; bitDepth = 1; bytesPerPixel = 1; break;
    case PngKind::Palette4: colourType = 3; bitDepth = 4; bytesPerPixel = 1; break;
    }

    QByteArray png("\x89PNG\r\n\x1a\n", 8);

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
    header.append(char(bitDepth));
    header.append(char(colourType));
    header.append(char(0)); // deflate
    header.append(char(0)); // adaptive filtering
    header.append(char(0)); // not interlaced
    appendChunk(png, "IHDR", header);

    if (kind == PngKind::Palette1 || kind == PngKind::Palette4) {
        QByteArray palette;
        const int entries = kind == PngKind::Palette1 ? 2 : 8;
        for (int index = 0; index < entries; ++index) {
            // Two entries are black and white; eight are indexed by colour code.
            const int code = entries == 2 ? (index ? 7 : 0) : index;
            palette.append(char((code & 1) ? 255 : 0));
            palette.append(char((code & 2) ? 255 : 0));
            palette.append(char((code & 4) ? 255 : 0));
        }
        appendChunk(png, "PLTE", palette);
    }

    // Sub-byte samples compress best unfiltered; full bytes get the per-line choice.
    const bool adaptive = bitDepth == 8 && colourType != 3;
    QByteArray raw;
    QByteArray previous;
    for (int y = 0; y < image.height(); ++y) {
        const QByteArray line = packLine(image, y, kind);
        // PNG treats the line above the first one as all zeros.
        if (previous.isEmpty())
            previous.fill(0, line.size());
        raw.append(adaptive ? bestFilteredLine(line, previous, bytesPerPixel)
                            : filterLine(0, line, previous, bytesPerPixel));
        previous = line;
    }
    // qCompress writes a zlib stream behind a 4-byte length of its own.
    appendChunk(png, "IDAT", qCompress(raw, 9).mid(4));
    appendChunk(png, "IEND", QByteArray());
    return png;
}
