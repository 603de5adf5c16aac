#ifndef PIXELREADERS_H
#define PIXELREADERS_H

#include <QImage>

#include <array>
#include <cstring>

// Pixel readers: the RGB888 value that Qt's conversions give a source pixel
// after it was moved by the turn and the fit. `offset` is in bytes, or in bits
// for the 1-bit formats. Bytes is the size of a pixel, 0 for the 1-bit formats.
namespace PixelReaders {

inline quint32 rgbOf(quint32 argb) { return argb & 0x00ffffffu; }

struct ReadRgb32
{
    static constexpr int Bytes = 4;
    static quint32 at(const uchar *line, qsizetype offset)
    {
        quint32 p;
        std::memcpy(&p, line + offset, 4);
        return rgbOf(p);
    }
};

struct ReadArgb32Fetched
{
    static constexpr int Bytes = 4;
    const uchar *table; // [alpha * 256 + channel]
    quint32 at(const uchar *line, qsizetype offset) const
    {
        quint32 p;
        std::memcpy(&p, line + offset, 4);
        const uchar *row = table + ((p >> 24) << 8);
        return (quint32(row[(p >> 16) & 0xff]) << 16) | (quint32(row[(p >> 8) & 0xff]) << 8)
               | row[p & 0xff];
    }
};

struct ReadArgb32Premultiplied
{
    static constexpr int Bytes = 4;
    static quint32 at(const uchar *line, qsizetype offset)
    {
        quint32 p;
        std::memcpy(&p, line + offset, 4);
        return rgbOf(qUnpremultiply(p));
    }
};

struct ReadRgb888
{
    static constexpr int Bytes = 3;
    static quint32 at(const uchar *line, qsizetype offset)
    {
        const uchar *p = line + offset;
        return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
    }
};

struct ReadGrayscale8
{
    static constexpr int Bytes = 1;
    static quint32 at(const uchar *line, qsizetype offset) { return quint32(line[offset]) * 0x010101u; }
};

struct ReadRgb16
{
    static constexpr int Bytes = 2;
    static quint32 at(const uchar *line, qsizetype offset)
    {
        quint16 c;
        std::memcpy(&c, line + offset, 2);
        // 5-6-5 bits widened by repeating their top bits.
        return (((c << 8) & 0xf80000) | ((c << 3) & 0x70000)) | (((c << 5) & 0xfc00) | ((c >> 1) & 0x300))
               | (((c << 3) & 0xf8) | ((c >> 2) & 0x7));
    }
};

struct ReadIndexed8
{
    static constexpr int Bytes = 1;
    const quint32 *colors; // 256 entries
    quint32 at(const uchar *line, qsizetype offset) const { return colors[line[offset]]; }
};

struct ReadMono
{
    static constexpr int Bytes = 0;
    const quint32 *colors; // 2 entries
    quint32 at(const uchar *line, qsizetype offset) const
    {
        return colors[(line[offset >> 3] >> (7 - (offset & 7))) & 1];
    }
};

struct ReadMonoLsb
{
    static constexpr int Bytes = 0;
    const quint32 *colors; // 2 entries
    quint32 at(const uchar *line, qsizetype offset) const
    {
        return colors[(line[offset >> 3] >> (offset & 7)) & 1];
    }
};

// The tables that ReadArgb32Fetched reads: ARGB32 through the painter's
// premultiplied 16-bit pipeline and back, for most pixels of a painted line
// and for the last (width % 4), which some processors convert on their own.
const uchar *argb32RoundTrip();
const uchar *argb32RoundTripAtLineEnd();

// The colours of a 1- or 8-bit picture's indexes as RGB888 conversion reads
// them, after the fit (which may have appended a transparent black entry).
std::array<quint32, 256> indexColors(const QImage &image, bool fitAppends);

} // namespace PixelReaders

#endif // PIXELREADERS_H
