#include "imageencoder.h"

#include "encodeoptions.h"
#include "panelencoder.h"
#include "samplelevel.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

// How the encoder gets its canvas
// -------------------------------
// The picture is turned with QImage::transformed, fitted with QImage::scaled
// (nearest pixel), placed with QImage::copy and converted with
// QImage::convertToFormat(Format_RGB888). Doing those four calls on a phone
// photo costs far more than the 400 x 240 result, so for the common formats
// the canvas is sampled straight from the caller's pixels instead: every canvas
// pixel is traced back through the fit and the turn to the one source pixel
// that Qt would have copied there, and that pixel's value is read the way Qt's
// conversions would read it. Only the pixels that end up on the panel are
// touched. Everything below that mimics Qt is exact for Qt 5.15; the encoder's
// tests compare it byte for byte with the literal calls.
//
// What Qt does on the way:
//  - Turns by right angles are plain pixel moves for every format. (Qt's
//    quarter turn of 16-bit pixels steps between lines by whole pixels and
//    so misreads lines of an odd number of bytes; the canvas is sampled from
//    the picture's own lines, and the literal route turns a copy.)
//  - The fit's nearest-pixel choice depends on the path that
//    QImage::transformed takes for the format:
//      * Mono, MonoLSB, Indexed8: a 12-bit fixed-point walk over the inverted
//        matrix (indexedAxis);
//      * RGB32, ARGB32_Premultiplied, RGB16: the raster engine's scaled blit,
//        a 16-bit fixed-point walk (blitAxis);
//      * every other format: the raster engine's texture fetch, 16-bit fixed
//        point from the centre of each pixel, or plain floating point when the
//        scale is too large or too small for that (fetchAxes);
//      * a 1 x 1 picture of a painted format becomes one solid fill, which
//        blends translucent colours its own way.
//  - The texture fetch of ARGB32 goes through premultiplied 16-bit colour and
//    back, which loses the colour of transparent and nearly transparent pixels
//    (argb32RoundTrip). RGB888 conversion drops alpha without premultiplying;
//    ARGB32_Premultiplied is unpremultiplied.
//  - Indexed8: the fit appends a transparent black entry to a colour table of
//    fewer than 256 colours; uncovered canvas is index 0, which is the table's
//    first colour; an index past the table is black; an empty table reads as
//    grey levels unless the fit appended to it.
// Pictures that none of this covers take the four Qt calls: formats without a
// reader here, Mono without a colour table, scaled pictures over 32767 pixels
// wide or high, RGB16 enlarged 512 times or more, and translucent 1 x 1
// pictures; so do the cover and stretch fits of the options. The rest of the
// work (grey, error diffusion, packing) is shared.

namespace {

// The grey level that a monochrome panel gets for a colour, truncated.
inline uint greyLevel(uint r, uint g, uint b) { return (30 * r + 59 * g + 11 * b) / 100; }

// ---------------------------------------------------------------------------
// Geometry

enum class Turn { None, Quarter, Half, ThreeQuarters };

Turn turnFor(const QImage &image, const ModelInfo &panel)
{
    const bool panelLandscape = panel.width > panel.height;
    const bool imageLandscape = image.width() > image.height();
    int quarters = panelLandscape != imageLandscape ? 1 : 0;
    if (panel.isRotated180)
        quarters += 2;
    return static_cast<Turn>(quarters % 4);
}

// QSize::scale with Qt::KeepAspectRatio, then at least 1 x 1 as QImage::scaled does.
QSize fittedSize(QSize size, int width, int height)
{
    size.scale(width, height, Qt::KeepAspectRatio);
    return QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

// The source index of each target pixel along one axis; the first `painted`
// target pixels receive a source pixel, the rest keep the blank value.
struct Axis
{
    std::vector<int> source;
    int painted = 0;
};

Axis identityAxis(int n)
{
    Axis axis;
    axis.source.resize(n);
    for (int i = 0; i < n; ++i)
        axis.source[i] = i;
    axis.painted = n;
    return axis;
}

// QImage::transformed for 1- and 8-bit formats (qt_xForm_helper): the inverted
// matrix in 12-bit fixed point, starting half a step in. Target pixels whose
// position has left the source are not painted; the walk only grows, so they
// are the last ones.
Axis indexedAxis(double inverseScale, int from, int to)
{
    const int step = int(inverseScale * 4096.0);
    const uint limit = uint(from) << 12;
    Axis axis;
    axis.source.assign(to, -1);
    uint position = uint(step / 2);
    for (int i = 0; i < to && position < limit; ++i, position += uint(step)) {
        axis.source[i] = int(position >> 12);
        axis.painted = i + 1;
    }
    return axis;
}

// The raster engine's scaled blit (qt_scale_image_16bit/_32bit): 16-bit fixed
// point; a last row or column that would read past the source line is left out.
// On x86 the blit of premultiplied 32-bit pixels is Qt's SSE2 one, which
// truncates the step before it finds the first pixel: where the fitted extent
// falls just short of a whole number (206 * (1 / 206)), it starts a pixel
// earlier than the plain blit.
Axis blitAxis(double targetExtent, int from, int to, int lineLimit, bool truncatedStart)
{
    const qreal scale = qreal(from) / targetExtent;
    int step = int(0x00010000 * scale);
    quint32 start = quint32(qCeil((0 + qreal(0.5) - 0.0) * scale * 65536) - 1);
    if (truncatedStart) {
        step = int(0x00010000 / (targetExtent / qreal(from)));
        start = quint32(qCeil((0 + qreal(0.5) - 0.0) * step) - 1);
    }
    int count = std::min(qRound(targetExtent), to);
    Axis axis;
    axis.source.assign(to, -1);
    if (count <= 0)
        return axis;
    const int last = int((start + quint32(step) * quint32(count - 1)) >> 16);
    if (last < 0 || last >= lineLimit)
        --count;
    quint32 position = start;
    for (int i = 0; i < count; ++i, position += quint32(step))
        axis.source[i] = int(position >> 16);
    axis.painted = std::max(count, 0);
    return axis;
}

// The raster engine's texture fetch (QSpanData::setupMatrix and
// fetchTransformed): pixel centres through the inverted matrix, which is
// nudged by 1/65536; 16.16 fixed point with a truncated step when the matrix
// is moderate, floating point otherwise. Every target pixel is painted, with
// the source position held inside the picture.
void fetchAxes(double sx, double sy, int fromW, int fromH, int toW, int toH, Axis &xAxis, Axis &yAxis)
{
    QTransform delta;
    delta.translate(1.0 / 65536, 1.0 / 65536);
    const QTransform inv = (delta * QTransform::fromScale(sx, sy)).inverted();
    const qreal m11 = inv.m11(), m12 = inv.m12(), m21 = inv.m21(), m22 = inv.m22();
    const qreal dx = inv.dx(), dy = inv.dy();
    const qreal f1 = m11 * m11 + m21 * m21;
    const qreal f2 = m12 * m12 + m22 * m22;
    const bool fast = inv.isAffine() && f1 < 1e4 && f2 < 1e4 && f1 > (1.0 / 65536)
                      && f2 > (1.0 / 65536) && qAbs(dx) < 1e4 && qAbs(dy) < 1e4;
    constexpr int fixedScale = 1 << 16;

    // Every line is one span starting at x = 0. For a scale m21 and m12 are
    // zero, so x only depends on the column and y only on the line.
    const qreal cx = 0 + qreal(0.5);
    xAxis.source.resize(toW);
    xAxis.painted = toW;
    if (fast) {
        // The start is rounded once, then a truncated step is added.
        const int fdx = int(m11 * fixedScale);
        int fx = int((m11 * cx + dx) * fixedScale);
        for (int i = 0; i < toW; ++i, fx += fdx)
            xAxis.source[i] = qBound(0, fx >> 16, fromW - 1);
    } else {
        qreal fx = m11 * cx + dx;
        for (int i = 0; i < toW; ++i, fx += m11)
            xAxis.source[i] = qBound(0, qFloor(fx), fromW - 1);
    }
    yAxis.source.resize(toH);
    yAxis.painted = toH;
    for (int j = 0; j < toH; ++j) {
        const qreal fy = m22 * (j + qreal(0.5)) + dy;
        yAxis.source[j] = qBound(0, fast ? int(fy * fixedScale) >> 16 : qFloor(fy), fromH - 1);
    }
}

// ---------------------------------------------------------------------------
// Pixel readers: the RGB888 value that Qt's conversions give a source pixel
// after it was moved by the turn and the fit. `offset` is in bytes, or in bits
// for the 1-bit formats.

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

// ---------------------------------------------------------------------------
// Canvas: one byte per sample, one plane (grey) or three (red, green, blue) in
// one buffer. Each plane line has a spare sample on the right and there are
// two spare lines at the bottom, so that the error diffusion never needs to
// ask whether a neighbour is on the canvas.

class Canvas
{
public:
    static constexpr int RightPad = 1;
    static constexpr int BottomPad = 2;

    Canvas(int width, int height, int planes)
        : m_width(width), m_height(height), m_planes(planes),
          m_stride(width + RightPad),
          m_planeSize(size_t(m_stride) * size_t(height + BottomPad)),
          m_data(m_planeSize * size_t(planes))
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int planes() const { return m_planes; }
    qsizetype stride() const { return m_stride; }
    uchar *plane(int p) { return m_data.data() + m_planeSize * size_t(p); }
    uchar *line(int p, int y) { return plane(p) + qsizetype(y) * m_stride; }
    bool operator==(const Canvas &other) const { return m_data == other.m_data; }

    // Fills the rectangle with one colour (grey for a single plane).
    void fill(int x0, int y0, int x1, int y1, quint32 rgb)
    {
        if (x1 <= x0 || y1 <= y0)
            return;
        uchar values[3] = {uchar(rgb >> 16), uchar(rgb >> 8), uchar(rgb)};
        if (m_planes == 1)
            values[0] = uchar(greyLevel(values[0], values[1], values[2]));
        for (int p = 0; p < m_planes; ++p) {
            for (int y = y0; y < y1; ++y)
                std::memset(line(p, y) + x0, values[p], size_t(x1 - x0));
        }
    }

private:
    int m_width;
    int m_height;
    int m_planes;
    int m_stride;
    size_t m_planeSize;
    std::vector<uchar> m_data;
};

// Copies the fitted picture onto the canvas. The outer loop walks source
// lines and the inner loop reads along one source line, so a turned picture
// is read line by line and written column by column into the small canvas.
//   outerLine[i]   source line of outer step i
//   innerOffset[j] offset inside that line of inner step j (unless Straight:
//                  then pixel j of the line)
// Outer steps go down the canvas and inner steps across it, or the other way
// round when Transposed.
template <bool Grey, bool Transposed, bool Straight, typename Reader>
void sampleLines(Canvas &canvas, const Reader &reader, const uchar *bits, qsizetype bytesPerLine,
                 const std::vector<int> &outerLine, int outerCount,
                 const std::vector<qsizetype> &innerOffset, int innerCount)
{
    const qsizetype outerStep = Transposed ? 1 : canvas.stride();
    const qsizetype innerStep = Transposed ? canvas.stride() : 1;
    uchar *red = canvas.plane(0);
    uchar *green = Grey ? nullptr : canvas.plane(1);
    uchar *blue = Grey ? nullptr : canvas.plane(2);
    for (int i = 0; i < outerCount; ++i) {
        const uchar *line = bits + qsizetype(outerLine[i]) * bytesPerLine;
        const qsizetype o = i * outerStep;
        for (int j = 0; j < innerCount; ++j) {
            const qsizetype offset = Straight ? qsizetype(j) * Reader::Bytes : innerOffset[j];
            const quint32 rgb = reader.at(line, offset);
            const qsizetype at = o + j * innerStep;
            if (Grey) {
                red[at] = uchar(greyLevel((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
            } else {
                red[at] = uchar(rgb >> 16);
                green[at] = uchar(rgb >> 8);
                blue[at] = uchar(rgb);
            }
        }
    }
}

template <bool Grey, typename Reader>
void sampleInto(Canvas &canvas, const Reader &reader, const uchar *bits, qsizetype bytesPerLine,
                const std::vector<int> &outerLine, int outerCount,
                const std::vector<qsizetype> &innerOffset, int innerCount, bool transposed, bool straight)
{
    if (transposed)
        sampleLines<Grey, true, false>(canvas, reader, bits, bytesPerLine, outerLine, outerCount, innerOffset,
                                       innerCount);
    else if (straight && Reader::Bytes > 0)
        sampleLines<Grey, false, (Reader::Bytes > 0)>(canvas, reader, bits, bytesPerLine, outerLine, outerCount,
                                                      innerOffset, innerCount);
    else
        sampleLines<Grey, false, false>(canvas, reader, bits, bytesPerLine, outerLine, outerCount, innerOffset,
                                        innerCount);
}

// The colours of a 1- or 8-bit picture's indexes as RGB888 conversion reads
// them, after the fit (which may have appended a transparent black entry).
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

enum class Route { Indexed, Blit, Fetch };

// Everything that decides where canvas pixels come from and what fills the
// rest; false when the picture needs the literal Qt calls.
bool sampleDirectly(const QImage &image, Turn turn, Canvas &canvas)
{
    const QImage::Format format = image.format();
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB16:
    case QImage::Format_Indexed8:
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Without a colour table Qt's turn reads every pixel as an error.
        if (image.colorCount() == 0)
            return false;
        break;
    default:
        return false;
    }

    const bool quarter = turn == Turn::Quarter || turn == Turn::ThreeQuarters;
    const int iw = image.width(), ih = image.height();
    const int tw = quarter ? ih : iw; // size after the turn
    const int th = quarter ? iw : ih;
    const int W = canvas.width(), H = canvas.height();
    const QSize fit = fittedSize(QSize(tw, th), W, H);
    const bool scaled = fit != QSize(tw, th);
    const bool indexed = format == QImage::Format_Indexed8 || image.depth() == 1;

    Route route = Route::Fetch;
    if (indexed)
        route = Route::Indexed;
    else if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
             || format == QImage::Format_RGB16)
        route = Route::Blit;

    const double sx = double(fit.width()) / tw;
    const double sy = double(fit.height()) / th;
    if (scaled && route == Route::Blit) {
        // The raster engine keeps its blit for moderate sizes only.
        const QRectF targetBounds = QTransform::fromScale(sx, sy).mapRect(QRectF(0, 0, tw, th));
        const bool exceedsPrecision = tw > 0x7fff || th > 0x7fff || targetBounds.right() > 0x7fff
                                      || targetBounds.bottom() > 0x7fff || targetBounds.width() > 0x7fff
                                      || targetBounds.height() > 0x7fff || sx >= 512 || sy >= 512;
        if (exceedsPrecision) {
            // RGB16 then takes a path of its own.
            if (format == QImage::Format_RGB16)
                return false;
            route = Route::Fetch;
        }
    }
    // Past 32767 pixels the texture fetch picks its arithmetic line by line.
    if (scaled && (tw > 0x7fff || th > 0x7fff))
        return false;
    // A single pixel is painted as a solid fill, which blends a translucent
    // colour its own way.
    if (scaled && !indexed && tw == 1 && th == 1 && image.hasAlphaChannel())
        return false;

    Axis xAxis, yAxis;
    if (!scaled) {
        xAxis = identityAxis(tw);
        yAxis = identityAxis(th);
    } else if (route == Route::Indexed) {
        const QTransform inverse = QTransform::fromScale(sx, sy).inverted();
        xAxis = indexedAxis(inverse.m11(), tw, fit.width());
        yAxis = indexedAxis(inverse.m22(), th, fit.height());
    } else if (route == Route::Blit) {
        // The blit checks the last pixel against the padded source line: the
        // caller's picture, or the turned copy with Qt's own padding.
        const int pixelBits = format == QImage::Format_RGB16 ? 16 : 32;
        const qsizetype lineBytes = turn == Turn::None ? image.bytesPerLine()
                                                       : qsizetype(((tw * pixelBits + 31) >> 5) << 2);
        const int lineLimit = int(lineBytes / (pixelBits / 8));
        const QTransform m = QTransform::fromScale(sx, sy);
        const QPointF a = m.map(QPointF(0, 0));
        const QPointF b = m.map(QPointF(tw, th));
#ifdef Q_PROCESSOR_X86
        const bool truncatedStart = format == QImage::Format_ARGB32_Premultiplied;
#else
        const bool truncatedStart = false;
#endif
        xAxis = blitAxis(b.x() - a.x(), tw, fit.width(), lineLimit, truncatedStart);
        yAxis = blitAxis(b.y() - a.y(), th, fit.height(), th, truncatedStart);
    } else {
        fetchAxes(sx, sy, tw, th, fit.width(), fit.height(), xAxis, yAxis);
    }

    // Canvas pixels outside the fitted picture, and fitted pixels that the fit
    // left unpainted.
    std::array<quint32, 256> colors{};
    quint32 outside = 0;
    quint32 unpainted = 0;
    if (indexed) {
        colors = indexColors(image, scaled && format == QImage::Format_Indexed8);
        outside = colors[0];
        if (format == QImage::Format_Indexed8 && scaled) {
            const int count = image.colorCount();
            unpainted = colors[size_t(count < 256 ? count : 0)];
        } else {
            unpainted = colors[0];
        }
    }
    const int fw = std::min(fit.width(), W), fh = std::min(fit.height(), H);
    canvas.fill(fw, 0, W, H, outside);
    canvas.fill(0, fh, fw, H, outside);
    const int px = std::min(xAxis.painted, fw), py = std::min(yAxis.painted, fh);
    canvas.fill(px, 0, fw, fh, unpainted);
    canvas.fill(0, py, px, fh, unpainted);
    if (px <= 0 || py <= 0)
        return true;

    // Trace canvas (x, y) to the turned picture (tx, ty) = (xAxis[x], yAxis[y])
    // and on to the source (ox, oy):
    //   no turn:        (tx, ty)
    //   quarter:        (ty, ih - 1 - tx)
    //   half:           (iw - 1 - tx, ih - 1 - ty)
    //   three quarters: (iw - 1 - ty, tx)
    // The source line oy follows the canvas row for no turn and half a turn,
    // the canvas column for the quarter turns.
    const int outerCount = quarter ? px : py;
    const int innerCount = quarter ? py : px;
    std::vector<int> outerLine(static_cast<size_t>(outerCount));
    std::vector<qsizetype> innerOffset(static_cast<size_t>(innerCount));
    // Offsets in bytes, or in bits for the 1-bit formats.
    const int pixelBits = image.depth();
    auto offsetOf = [pixelBits](int ox) {
        return pixelBits == 1 ? qsizetype(ox) : qsizetype(ox) * (pixelBits / 8);
    };
    for (int i = 0; i < outerCount; ++i) {
        switch (turn) {
        case Turn::None: outerLine[i] = yAxis.source[i]; break;
        case Turn::Half: outerLine[i] = ih - 1 - yAxis.source[i]; break;
        case Turn::Quarter: outerLine[i] = ih - 1 - xAxis.source[i]; break;
        case Turn::ThreeQuarters: outerLine[i] = xAxis.source[i]; break;
        }
    }
    for (int j = 0; j < innerCount; ++j) {
        int ox = 0;
        switch (turn) {
        case Turn::None: ox = xAxis.source[j]; break;
        case Turn::Half: ox = iw - 1 - xAxis.source[j]; break;
        case Turn::Quarter: ox = yAxis.source[j]; break;
        case Turn::ThreeQuarters: ox = iw - 1 - yAxis.source[j]; break;
        }
        innerOffset[j] = offsetOf(ox);
    }
    const uchar *bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    const bool grey = canvas.planes() == 1;
    const bool straight = turn == Turn::None && !scaled;
    auto run = [&](const auto &reader) {
        if (grey)
            sampleInto<true>(canvas, reader, bits, bpl, outerLine, outerCount, innerOffset, innerCount, quarter,
                             straight);
        else
            sampleInto<false>(canvas, reader, bits, bpl, outerLine, outerCount, innerOffset, innerCount, quarter,
                              straight);
    };
    switch (format) {
    case QImage::Format_RGB32: run(ReadRgb32()); break;
    case QImage::Format_ARGB32:
        if (scaled)
            run(ReadArgb32Fetched{argb32RoundTrip()});
        else
            run(ReadRgb32());
        break;
    case QImage::Format_ARGB32_Premultiplied: run(ReadArgb32Premultiplied()); break;
    case QImage::Format_RGB888: run(ReadRgb888()); break;
    case QImage::Format_Grayscale8: run(ReadGrayscale8()); break;
    case QImage::Format_RGB16: run(ReadRgb16()); break;
    case QImage::Format_Indexed8: run(ReadIndexed8{colors.data()}); break;
    case QImage::Format_Mono: run(ReadMono{colors.data()}); break;
    case QImage::Format_MonoLSB: run(ReadMonoLsb{colors.data()}); break;
    default: break;
    }
    return true;
}

// The literal route: turn, fit, place and convert with Qt, then copy the
// RGB888 result onto the canvas. Cover cuts off equally on both sides.
void sampleThroughQt(const QImage &image, Turn turn, Canvas &canvas, EncodeOptions::Fit fit)
{
    QTransform transform;
    if (turn == Turn::Quarter || turn == Turn::ThreeQuarters)
        transform.rotate(90);
    if (turn == Turn::Half || turn == Turn::ThreeQuarters)
        transform.rotate(180);
    // Qt's quarter turn of 16-bit pixels steps from line to line by whole
    // pixels, so it misreads lines of an odd number of bytes (a picture over
    // an outside buffer): such a picture is turned from a copy on Qt's own
    // lines, which holds the same pixels.
    const bool quarter = turn == Turn::Quarter || turn == Turn::ThreeQuarters;
    const QImage source = quarter && image.depth() == 16 && image.bytesPerLine() % 2 != 0 ? image.copy() : image;
    const int W = canvas.width(), H = canvas.height();
    const bool cover = fit == EncodeOptions::Fit::Cover;
    Qt::AspectRatioMode aspect = cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    if (fit == EncodeOptions::Fit::Stretch)
        aspect = Qt::IgnoreAspectRatio;
    const QImage scaled = source.transformed(transform, Qt::FastTransformation)
                                  .scaled(W, H, aspect, Qt::FastTransformation);
    const QImage placed = scaled.copy(cover ? (scaled.width() - W) / 2 : 0,
                                      cover ? (scaled.height() - H) / 2 : 0, W, H)
                                  .convertToFormat(QImage::Format_RGB888);
    if (placed.isNull()) {
        canvas.fill(0, 0, canvas.width(), canvas.height(), 0);
        return;
    }
    const bool grey = canvas.planes() == 1;
    for (int y = 0; y < canvas.height(); ++y) {
        const uchar *in = placed.constScanLine(y);
        if (grey) {
            uchar *out = canvas.line(0, y);
            for (int x = 0; x < canvas.width(); ++x, in += 3)
                out[x] = uchar(greyLevel(in[0], in[1], in[2]));
        } else {
            uchar *red = canvas.line(0, y), *green = canvas.line(1, y), *blue = canvas.line(2, y);
            for (int x = 0; x < canvas.width(); ++x, in += 3) {
                red[x] = in[0];
                green[x] = in[1];
                blue[x] = in[2];
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Error diffusion and packing.
//
// Atkinson's pattern: each sample passes a truncated eighth of its error to
// (x+1, y), (x+2, y), (x-1, y+1), (x, y+1), (x+1, y+1) and (x, y+2), and every
// receiving sample is held to 0..255 right after each share arrives. Because
// of that holding, a sample's shares must arrive in the order in which the
// pixels are visited. Line by line this works out as:
//  - the shares from the two lines above are already in place when a line
//    starts;
//  - walking the line, each sample gets the shares of its two left
//    neighbours, is settled, and remembers its own share;
//  - then the whole next line gets the shares of x-1, x and x+1 in that order,
//    and the line after it the share of x.
// Only the walk along the line has to go pixel by pixel, and there each pixel
// waits for its left neighbour's share; two small tables keep that wait and
// the work per sample short. Shares are kept as share + 16 (1..31).

using SampleLevel::clamp255;

// The share that a sample settled from `v` passes on: (v - 0) / 8 or
// (v - 255) / 8, truncated toward zero.
inline constexpr int shareOf(int v) { return v < 128 ? (v >> 3) : -((255 - v) >> 3); }

constexpr int ShareBias = 16;

struct DiffusionTables
{
    // [p * 32 + share + 16]: the pixel whose pending value p receives its
    // left neighbour's share settles with (its own share + 16) | lit << 5.
    std::array<uint8_t, 256 * 32> settle{};
    // [v * 32 + share + 16]: v after receiving a share, times 32, ready to be
    // used as a row of `settle`.
    std::array<uint16_t, 256 * 32> receive{};
};

constexpr DiffusionTables makeDiffusionTables()
{
    DiffusionTables tables;
    for (int v = 0; v < 256; ++v) {
        for (int biased = 0; biased < 32; ++biased) {
            const int settled = clamp255(v + biased - ShareBias);
            tables.settle[size_t(v * 32 + biased)] =
                uint8_t((shareOf(settled) + ShareBias) | ((settled >= 128 ? 1 : 0) << 5));
            tables.receive[size_t(v * 32 + biased)] = uint16_t(settled * 32);
        }
    }
    return tables;
}

constexpr DiffusionTables diffusionTables = makeDiffusionTables();

// Settles one line of one channel. `shares` gets the biased share of pixel x
// at index x + 1, with a zero share on either side.
struct LineWalk
{
    const uchar *line;
    uint8_t *shares;
    uint32_t pending; // value of x with the share of x - 2 received, times 32
    uint32_t left;    // biased share of x - 1

    void begin()
    {
        pending = uint32_t(line[0]) * 32;
        left = ShareBias;
    }

    // Settles pixel x; 1 when it stays lit.
    inline uint32_t step(int x)
    {
        const uint32_t settled = diffusionTables.settle[pending + left];
        pending = diffusionTables.receive[uint32_t(line[x + 1]) * 32 + left];
        left = settled & 31;
        shares[x + 1] = uint8_t(left);
        return (settled >> 5) & 1;
    }
};

// Hands a settled line's shares down to the next two lines.
void spreadDown(const uint8_t *shares, uchar *next, uchar *after, int width)
{
    for (int x = 0; x < width; ++x) {
        int n = next[x];
        n = clamp255(n + shares[x] - ShareBias);     // from x - 1
        n = clamp255(n + shares[x + 1] - ShareBias); // from x
        n = clamp255(n + shares[x + 2] - ShareBias); // from x + 1
        next[x] = uchar(n);
        after[x] = uchar(clamp255(after[x] + shares[x + 1] - ShareBias));
    }
}

void diffuseAndPack(Canvas &canvas, char *out)
{
    const int W = canvas.width(), H = canvas.height();
    const int planes = canvas.planes();
    const int groups = (W + 7) / 8;
    std::vector<uint8_t> shares(size_t(planes) * size_t(W + 2), uint8_t(ShareBias));
    auto sharesOf = [&](int p) { return shares.data() + size_t(p) * size_t(W + 2); };

    for (int y = 0; y < H; ++y) {
        if (planes == 1) {
            LineWalk walk{canvas.line(0, y), sharesOf(0), 0, 0};
            walk.begin();
            for (int g = 0; g < groups; ++g) {
                const int x0 = g * 8;
                const int n = std::min(8, W - x0);
                uint32_t byte = 0;
                for (int k = 0; k < n; ++k)
                    byte |= walk.step(x0 + k) << k;
                *out++ = char(byte);
            }
        } else {
            LineWalk red{canvas.line(0, y), sharesOf(0), 0, 0};
            LineWalk green{canvas.line(1, y), sharesOf(1), 0, 0};
            LineWalk blue{canvas.line(2, y), sharesOf(2), 0, 0};
            red.begin();
            green.begin();
            blue.begin();
            for (int g = 0; g < groups; ++g) {
                const int x0 = g * 8;
                const int n = std::min(8, W - x0);
                uint32_t value = 0;
                for (int k = 0; k < n; ++k) {
                    const uint32_t r = red.step(x0 + k);
                    const uint32_t gr = green.step(x0 + k);
                    const uint32_t b = blue.step(x0 + k);
                    value |= (r | (gr << 1) | (b << 2)) << (3 * k);
                }
                *out++ = char(value & 0xff);
                *out++ = char((value >> 8) & 0xff);
                *out++ = char((value >> 16) & 0xff);
            }
        }
        for (int p = 0; p < planes; ++p)
            spreadDown(sharesOf(p), canvas.line(p, y + 1), canvas.line(p, y + 2), W);
    }
}

// ---------------------------------------------------------------------------
// The check at first use.
//
// The sampling above imitates Qt 5.15 to the pixel. Another Qt 5 release may
// scale or turn differently, so before the first picture is encoded, small
// probe pictures go both ways, for every route the sampling imitates and for
// every turn, on small monochrome and colour panels. Should any canvas differ,
// every picture takes Qt's own calls from then on.

enum class Sampling { Unchecked, Direct, ThroughQt };

std::atomic<Sampling> samplingInUse{Sampling::Unchecked};
std::atomic<bool> probeMismatchForced{false};
std::mutex samplingCheck;

// Noise in the given format; the formats with alpha get the alphas that
// premultiplying and the round trip of ARGB32 change, the indexed formats a
// table of their own.
QImage probePicture(int width, int height, QImage::Format format, quint32 seed)
{
    // xorshift: plenty for noise, and cheap.
    quint32 state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto fill = [&next](quint32 *values, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            values[i] = next();
    };
    const bool indexed = format == QImage::Format_Indexed8 || format == QImage::Format_Mono;
    QImage image(width, height, indexed ? format : QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        fill(reinterpret_cast<quint32 *>(image.scanLine(y)), image.bytesPerLine() / 4);
    if (indexed) {
        // Indexes past the table are a case of their own: 8-bit pictures
        // keep to theirs.
        const int colors = format == QImage::Format_Mono ? 2 : 77;
        QVector<QRgb> table(colors);
        fill(table.data(), colors);
        for (QRgb &color : table)
            color |= 0xff000000u;
        image.setColorTable(table);
        if (format == QImage::Format_Indexed8) {
            for (int y = 0; y < height; ++y) {
                uchar *line = image.scanLine(y);
                for (int x = 0; x < width; ++x)
                    line[x] = uchar(line[x] % colors);
            }
        }
        return image;
    }
    static const quint32 alphas[] = {0, 1, 2, 7, 128, 254, 255, 255};
    const bool translucent = format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 alpha = translucent ? alphas[line[x] >> 29] : 255u;
            line[x] = (line[x] & 0x00ffffffu) | (alpha << 24);
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// A panel of the given shape, for the probes.
ModelInfo probePanel(int width, int height, bool isRGB, bool isRotated180)
{
    ModelInfo panel;
    panel.width = width;
    panel.height = height;
    panel.isRGB = isRGB;
    panel.isRotated180 = isRotated180;
    return panel;
}

bool samplingMatchesQt()
{
    // The scaled blit (32 and 16 bits), the texture fetch (with the round
    // trip of ARGB32), the indexed walk (8 and 1 bits).
    static const QImage::Format formats[] = {
        QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16,
        QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_Mono};

    // Strips two pixels thick on narrow canvases as long as a small panel,
    // at the lengths where Qt's fixed-point walks round one way or the other:
    // reduced by exactly two, enlarged and reduced by uneven ratios. Then two
    // pictures with both axes scaled on small panels of the catalogue. Between
    // them every turn, on monochrome and colour canvases. The canvases are
    // small, so that the check touches little fresh memory.
    struct Probe
    {
        int width, height;
        ModelInfo panel;
    };
    const Probe probes[] = {
        {256, 2, probePanel(32, 128, true, false)},  // 256 -> 128, a quarter turn
        {2, 112, probePanel(32, 168, false, true)},  // 112 -> 168, half a turn
        {16, 2, probePanel(32, 168, false, true)},   // 16 -> 168, three quarters
        {2, 13, probePanel(32, 176, true, false)},   // 13 -> 176, no turn
        {25, 2, probePanel(32, 176, true, false)},   // 25 -> 176, a quarter turn
        {320, 2, probePanel(160, 32, false, false)}, // 320 -> 160, no turn
        {2, 128, probePanel(160, 32, false, false)}, // 128 -> 160, a quarter turn
        {2, 206, probePanel(1, 1, false, false)},    // 206 -> 0.99999..., the blits' start
        {29, 17, modelCatalog.value(QStringLiteral("LS011B7DH03"))},
        {97, 181, modelCatalog.value(QStringLiteral("LS013B7DH06"))},
    };

    quint32 seed = 1;
    for (const Probe &probe : probes) {
        if (probe.panel.width <= 0 || probe.panel.height <= 0)
            continue;
        const int planes = probe.panel.isRGB ? 3 : 1;
        Canvas direct(probe.panel.width, probe.panel.height, planes);
        Canvas throughQt(probe.panel.width, probe.panel.height, planes);
        for (QImage::Format format : formats) {
            const QImage picture = probePicture(probe.width, probe.height, format, seed++);
            const Turn turn = turnFor(picture, probe.panel);
            // Both routes paint every canvas pixel.
            if (!sampleDirectly(picture, turn, direct))
                continue;
            if (probeMismatchForced.load())
                direct.plane(0)[0] ^= 1;
            sampleThroughQt(picture, turn, throughQt, EncodeOptions::Fit::Contain);
            if (!(direct == throughQt))
                return false;
        }
    }
    return true;
}

Sampling sampling()
{
    Sampling inUse = samplingInUse.load(std::memory_order_acquire);
    if (inUse != Sampling::Unchecked)
        return inUse;
    std::lock_guard<std::mutex> lock(samplingCheck);
    inUse = samplingInUse.load(std::memory_order_relaxed);
    if (inUse == Sampling::Unchecked) {
        inUse = samplingMatchesQt() ? Sampling::Direct : Sampling::ThroughQt;
        if (inUse == Sampling::ThroughQt) {
            qWarning("ImageEncoder: Qt %s scales or turns pictures differently from the Qt this encoder "
                     "imitates; encoding with Qt's own calls, which is slower",
                     qVersion());
        }
        samplingInUse.store(inUse, std::memory_order_release);
    }
    return inUse;
}

// The encoder's own sampling where the check found it to match Qt and it
// covers the picture and the fit; Qt's calls otherwise.
void sampleCanvas(const QImage &image, Turn turn, EncodeOptions::Fit fit, Canvas &canvas)
{
    if (fit == EncodeOptions::Fit::Contain && sampling() == Sampling::Direct
        && sampleDirectly(image, turn, canvas))
        return;
    sampleThroughQt(image, turn, canvas, fit);
}

} // namespace

bool ImageEncoder::samplesDirectly()
{
    return sampling() == Sampling::Direct;
}

void ImageEncoder::resetSamplingCheck(bool forceMismatch)
{
    std::lock_guard<std::mutex> lock(samplingCheck);
    probeMismatchForced.store(forceMismatch);
    samplingInUse.store(Sampling::Unchecked, std::memory_order_release);
}

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel)
{
    const int W = panel.width, H = panel.height;
    if (W <= 0 || H <= 0)
        return QByteArray();
    QByteArray stream(panel.bytesPerImage(), '\0');
    if (image.isNull())
        return stream;

    Canvas canvas(W, H, panel.isRGB ? 3 : 1);
    const Turn turn = turnFor(image, panel);
    sampleCanvas(image, turn, EncodeOptions::Fit::Contain, canvas);
    diffuseAndPack(canvas, stream.data());
    return stream;
}

// ---------------------------------------------------------------------------
// Entry points for the other encodings: the same canvas, the rest elsewhere.

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    if (options.isDefault())
        return encode(image, panel);
    return PanelEncoder::encode(image, panel, options);
}

int ImageEncoder::windowTurn(const QImage &image, const ModelInfo &panel)
{
    return int(turnFor(image, panel));
}

void ImageEncoder::placeOnCanvas(const QImage &image, const ModelInfo &panel, int quarterTurns,
                                 EncodeOptions::Fit fit, uchar *const *planes, qsizetype stride)
{
    const int W = panel.width, H = panel.height;
    const int planeCount = panel.isRGB ? 3 : 1;
    if (W <= 0 || H <= 0)
        return;
    // Kept for the next call: a new canvas costs more than filling it, the
    // fresh pages of memory above all.
    thread_local Canvas canvas(0, 0, 0);
    if (canvas.width() != W || canvas.height() != H || canvas.planes() != planeCount)
        canvas = Canvas(W, H, planeCount);
    const Turn turn = static_cast<Turn>(((quarterTurns % 4) + 4) % 4);
    if (image.isNull())
        canvas.fill(0, 0, W, H, 0);
    else
        sampleCanvas(image, turn, fit, canvas);
    for (int p = 0; p < planeCount; ++p) {
        for (int y = 0; y < H; ++y)
            std::memcpy(planes[p] + qsizetype(y) * stride, canvas.line(p, y), size_t(W));
    }
}
