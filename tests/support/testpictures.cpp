/*
 * Computes test pictures and writes them as files or byte arrays. Ordinary ones go through Qt's
 * image writers. Others are put together byte by byte from big-endian fields: a JPEG with an
 * orientation added or its frame size changed, and a PNG whose header and data may disagree.
 * quadrants() and cornersOf() work as a pair: one paints a colour into each corner, the other
 * tells which colour is found where.
 */
#include "testpictures.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

#include <climits>

namespace TestPictures {

namespace {

// Keeps the low 16 bits, high byte first: 0x0112 becomes the bytes 01 12.
QByteArray bigEndian16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xff)) + char(value & 0xff);
}

QByteArray bigEndian32(quint32 value)
{
    return bigEndian16(int(value >> 16)) + bigEndian16(int(value & 0xffff));
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        // Without the cast a negative char would be sign-extended and change the upper 24 bits
        // too.
        crc ^= uchar(byte);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // A PNG checksum covers the type and the data but not the length before them.
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

} // namespace

const std::array<QRgb, 4> CornerColors = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                          qRgb(255, 255, 255)};

QImage quadrants()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Counts on a right corner's number being that of the left one plus 1, in the order of
            // CornerColors.
            const int corner = (y < 16 ? TopLeft : BottomLeft) + (x < 32 ? 0 : 1);
            image.setPixel(x, y, CornerColors[size_t(corner)]);
        }
    }
    return image;
}

// Takes the nearest corner colour by the sum of the channel differences, so a colour shifted a
// little by JPEG still matches. On a tie the lower index wins.
int cornerOf(QRgb pixel)
{
    int best = -1;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 4; ++i) {
        const QRgb c = CornerColors[size_t(i)];
        const int distance = qAbs(qRed(c) - qRed(pixel)) + qAbs(qGreen(c) - qGreen(pixel))
                             + qAbs(qBlue(c) - qBlue(pixel));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Gives the corners as top left, top right, bottom left, bottom right. The image must be at least
// 3 pixels wide and high, or the sampled points fall outside it.
QVector<int> cornersOf(const QImage &image)
{
    // A little inside, clear of the edges' compression noise.
    const int right = image.width() - 3, bottom = image.height() - 3;
    return {cornerOf(image.pixel(2, 2)), cornerOf(image.pixel(right, 2)), cornerOf(image.pixel(2, bottom)),
            cornerOf(image.pixel(right, bottom))};
}

QByteArray encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray jpegOf(const QImage &image)
{
    return encoded(image, "JPG", 100);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a file that does not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Puts an Exif segment right behind the two-byte start marker of the JPEG and leaves the rest as
// it is, so the pixels stay unturned and only the tag asks for a turn.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // Big-endian TIFF with one entry in its first directory.
    QByteArray tiff("MM\0\x2a", 4);
    // Offset of the first directory from the start of the TIFF data: 4 bytes of signature and
    // these 4.
    tiff += bigEndian32(8);
    tiff += bigEndian16(1);
    tiff += bigEndian16(0x0112) + bigEndian16(3) + bigEndian32(1); // Orientation, SHORT, one value
    // The value field is four bytes wide; a SHORT fills the first two and the rest is padding.
    tiff += bigEndian16(orientation) + bigEndian16(0);
    tiff += bigEndian32(0); // no further directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + bigEndian16(exif.size() + 2) + exif + jpeg.mid(2);
}

QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    // FF C0 marks a baseline frame header; without it the result is empty.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return QByteArray();
    // Two marker bytes, two of length and one of sample precision come first, so the height starts
    // at offset 5, with the width after it.
    jpeg.replace(frame + 5, 4, bigEndian16(height) + bigEndian16(width));
    return jpeg;
}

// `rows` sets how many lines the data holds, whatever `height` says in the header. All bytes are
// 0, so the lines are unfiltered and black.
QByteArray monoPng(int width, int height, int rows)
{
    QByteArray header = bigEndian32(quint32(width)) + bigEndian32(quint32(height));
    header += QByteArray("\x01\x00\x00\x00\x00", 5); // depth 1, grey, deflate, no filter, no interlace
    // A width of 10 needs 2 bytes for its pixels and so 3 for the line.
    const int lineBytes = 1 + (width + 7) / 8;      // filter byte first
    // qCompress() puts a four-byte length before the zlib stream, which must not be in the chunk.
    const QByteArray zlib = qCompress(QByteArray(lineBytes * rows, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
           + pngChunk("IEND", QByteArray());
}

QStringList writeKinds(const QString &folder)
{
    const QDir dir(folder);
    // The fixed seed makes the noise the same on every run.
    QRandomGenerator random(42);

    // Translucent: colour and alpha both vary, including fully transparent pixels.
    QImage alpha(500, 300, QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x)
            alpha.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + 2 * y) % 256));
    }

    QImage mono(300, 200, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, ((x / 7) + (y / 5)) % 3 == 0 ? 1 : 0);
    }

    QImage indexed(123, 321, QImage::Format_Indexed8);
    QVector<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 255 - i * 16, (i * 73) % 256);
    indexed.setColorTable(colours);
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x / 9 + y / 11) % 16));
    }

    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(random.bounded(40));
            // The gradients reach 254 and the noise 39, so red and green need the limit of 255;
            // blue stays at 167 or less.
            photo.setPixel(x, y, qRgb(qMin(255, x * 255 / 640 + noise), qMin(255, y * 255 / 480 + noise),
                                      qMin(255, 128 + noise)));
        }
    }

    QImage plain(400, 240, QImage::Format_RGB888);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Cells of 25 x 30 pixels, with one bit of the code for each channel: 5 sets red and
            // blue, giving magenta.
            const int code = (x / 25 + y / 30) % 8;
            plain.setPixelColor(x, y, QColor(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0));
        }
    }

    const QStringList names = {QStringLiteral("alpha.png"), QStringLiteral("mono.png"),
                               QStringLiteral("indexed.png"), QStringLiteral("photo.jpg"),
                               QStringLiteral("plain.png")};
    const QList<QImage> images = {alpha, mono, indexed, photo, plain};
    // Names and pictures pair up by index, and the suffix picks the file format. One failed save
    // empties the result, though files written before it remain.
    for (int i = 0; i < names.size(); ++i) {
        if (!images.at(i).save(dir.filePath(names.at(i))))
            return {};
    }
    return names;
}

} // namespace TestPictures
