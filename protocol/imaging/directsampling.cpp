#include "directsampling.h"

#include "canvas.h"
#include "pixelreaders.h"
#include "samplingaxes.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <array>
#include <vector>

// How the encoder gets its canvas
// -------------------------------
// The picture is turned with QImage::transformed (after its orientation tag,
// if any, was applied the way QImageReader applies it), fitted with QImage::scaled
// (nearest pixel), placed with QImage::copy and converted with
// QImage::convertToFormat(Format_RGB888). Doing those four calls on a phone
// photo costs far more than the 400 x 240 result, so for the common formats
// the canvas is sampled straight from the caller's pixels instead: every canvas
// pixel is traced back through the fit and the turn to the one source pixel
// that Qt would have copied there (the tag's turn and the encoder's are one
// map, sourcemap.h), and that pixel's value is read the way Qt's
// conversions would read it. Only the pixels that end up on the panel are
// touched. Everything below that mimics Qt is exact for Qt 5.15 and Qt 6.4
// (Qt 6.8 scales the 32- and 16-bit formats otherwise, and the check at first
// use sends those to Qt's calls); the encoder's tests compare it byte for
// byte with the literal calls.
//
// What Qt does on the way:
//  - Turns and mirrors by right angles are plain pixel moves for every
//    format, the tag's as well. (Qt's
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


namespace DirectSampling {

namespace {

using namespace PixelReaders;
using namespace SamplingAxes;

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
    uchar *red = canvas.line(0, 0);
    uchar *green = Grey ? nullptr : canvas.line(1, 0);
    uchar *blue = Grey ? nullptr : canvas.line(2, 0);
    for (int i = 0; i < outerCount; ++i) {
        const uchar *line = bits + qsizetype(outerLine[i]) * bytesPerLine;
        const qsizetype o = i * outerStep;
        for (int j = 0; j < innerCount; ++j) {
            const qsizetype offset = Straight ? qsizetype(j) * Reader::Bytes : innerOffset[j];
            const quint32 rgb = reader.at(line, offset);
            const qsizetype at = o + j * innerStep;
            if (Grey) {
                red[at] = uchar(Canvas::greyLevel((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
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

enum class Route { Indexed, Blit, Fetch };

// The picture's shape on its way: after the turn (tw x th) and after the fit.
struct Plan
{
    QImage::Format format;
    SourceMap map; // from the turned picture to the stored one
    bool quarter;  // map.transposed
    int iw, ih; // the picture
    int tw, th; // after the turn
    QSize fit;
    bool scaled;
    bool indexed;
    Route route;
    double sx, sy;
};

// Whether there is a reader for the picture's pixels.
bool readable(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB16:
    case QImage::Format_Indexed8:
        return true;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Without a colour table Qt's turn reads every pixel as an error.
        return image.colorCount() != 0;
    default:
        return false;
    }
}

Plan planFor(const QImage &image, SourceMap map, const Canvas &canvas)
{
    Plan plan;
    plan.format = image.format();
    plan.map = map;
    plan.quarter = map.transposed;
    plan.iw = image.width();
    plan.ih = image.height();
    plan.tw = plan.quarter ? plan.ih : plan.iw;
    plan.th = plan.quarter ? plan.iw : plan.ih;
    plan.fit = fittedSize(QSize(plan.tw, plan.th), canvas.width(), canvas.height());
    plan.scaled = plan.fit != QSize(plan.tw, plan.th);
    plan.indexed = plan.format == QImage::Format_Indexed8 || image.depth() == 1;
    plan.route = Route::Fetch;
    if (plan.indexed)
        plan.route = Route::Indexed;
    else if (plan.format == QImage::Format_RGB32 || plan.format == QImage::Format_ARGB32_Premultiplied
             || plan.format == QImage::Format_RGB16)
        plan.route = Route::Blit;
    plan.sx = double(plan.fit.width()) / plan.tw;
    plan.sy = double(plan.fit.height()) / plan.th;
    return plan;
}

// The path that Qt's fit takes where it leaves the usual one; false when
// the sampling here does not imitate that path.
bool settleRoute(const QImage &image, Plan &plan)
{
    if (plan.scaled && plan.route == Route::Blit) {
        // The raster engine keeps its blit for moderate sizes only.
        const QRectF targetBounds = QTransform::fromScale(plan.sx, plan.sy).mapRect(QRectF(0, 0, plan.tw, plan.th));
        const bool exceedsPrecision = plan.tw > 0x7fff || plan.th > 0x7fff || targetBounds.right() > 0x7fff
                                      || targetBounds.bottom() > 0x7fff || targetBounds.width() > 0x7fff
                                      || targetBounds.height() > 0x7fff || plan.sx >= 512 || plan.sy >= 512;
        if (exceedsPrecision) {
            // RGB16 then takes a path of its own.
            if (plan.format == QImage::Format_RGB16)
                return false;
            plan.route = Route::Fetch;
        }
    }
    // Past 32767 pixels the texture fetch picks its arithmetic line by line.
    if (plan.scaled && (plan.tw > 0x7fff || plan.th > 0x7fff))
        return false;
    // A single pixel is painted as a solid fill, which blends a translucent
    // colour its own way.
    if (plan.scaled && !plan.indexed && plan.tw == 1 && plan.th == 1 && image.hasAlphaChannel())
        return false;
    return true;
}

// Where each pixel of the fitted picture comes from in the turned one.
void axesFor(const QImage &image, const Plan &plan, Axis &xAxis, Axis &yAxis)
{
    if (!plan.scaled) {
        xAxis = identityAxis(plan.tw);
        yAxis = identityAxis(plan.th);
    } else if (plan.route == Route::Indexed) {
        const QTransform inverse = QTransform::fromScale(plan.sx, plan.sy).inverted();
        xAxis = indexedAxis(inverse.m11(), plan.tw, plan.fit.width());
        yAxis = indexedAxis(inverse.m22(), plan.th, plan.fit.height());
    } else if (plan.route == Route::Blit) {
        // The blit checks the last pixel against the padded source line: the
        // caller's picture, or the turned copy with Qt's own padding (a
        // picture turned by its tag as well comes on Qt's own lines).
        const int pixelBits = plan.format == QImage::Format_RGB16 ? 16 : 32;
        const qsizetype lineBytes = plan.map.isIdentity() ? image.bytesPerLine()
                                                            : qsizetype(((plan.tw * pixelBits + 31) >> 5) << 2);
        const int lineLimit = int(lineBytes / (pixelBits / 8));
        const QTransform m = QTransform::fromScale(plan.sx, plan.sy);
        const QPointF a = m.map(QPointF(0, 0));
        const QPointF b = m.map(QPointF(plan.tw, plan.th));
#if defined(Q_PROCESSOR_X86) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 6's SSE2 blit finds its first pixel as the plain one does.
        const bool truncatedStart = plan.format == QImage::Format_ARGB32_Premultiplied;
#else
        const bool truncatedStart = false;
#endif
        xAxis = blitAxis(b.x() - a.x(), plan.tw, plan.fit.width(), lineLimit, truncatedStart);
        yAxis = blitAxis(b.y() - a.y(), plan.th, plan.fit.height(), plan.th, truncatedStart);
    } else {
        fetchAxes(plan.sx, plan.sy, plan.tw, plan.th, plan.fit.width(), plan.fit.height(), xAxis, yAxis);
    }
}

// Fills the canvas outside the fitted picture, and the fitted pixels that the
// fit left unpainted; returns the painted width and height.
QSize fillUnpainted(const QImage &image, const Plan &plan, const std::array<quint32, 256> &colors,
                    const Axis &xAxis, const Axis &yAxis, Canvas &canvas)
{
    quint32 outside = 0;
    quint32 unpainted = 0;
    if (plan.indexed) {
        outside = colors[0];
        if (plan.format == QImage::Format_Indexed8 && plan.scaled) {
            const int count = image.colorCount();
            unpainted = colors[size_t(count < 256 ? count : 0)];
        } else {
            unpainted = colors[0];
        }
    }
    const int W = canvas.width(), H = canvas.height();
    const int fw = std::min(plan.fit.width(), W), fh = std::min(plan.fit.height(), H);
    canvas.fill(fw, 0, W, H, outside);
    canvas.fill(0, fh, fw, H, outside);
    const int px = std::min(xAxis.painted, fw), py = std::min(yAxis.painted, fh);
    canvas.fill(px, 0, fw, fh, unpainted);
    canvas.fill(0, py, px, fh, unpainted);
    return QSize(px, py);
}

// The source lines and the offsets inside them, in the order of sampleLines.
struct Trace
{
    std::vector<int> outerLine;
    std::vector<qsizetype> innerOffset;
};

// Trace canvas (x, y) to the turned picture (tx, ty) = (xAxis[x], yAxis[y])
// and on to the source (ox, oy) through the map: (tx, ty), or (ty, tx) when
// it transposes, each mirrored as the map says. The source line oy follows
// the canvas row, or the canvas column when the map transposes.
Trace traceToSource(const QImage &image, const Plan &plan, const Axis &xAxis, const Axis &yAxis, QSize painted)
{
    const int outerCount = plan.quarter ? painted.width() : painted.height();
    const int innerCount = plan.quarter ? painted.height() : painted.width();
    const int iw = plan.iw, ih = plan.ih;
    Trace trace;
    trace.outerLine.resize(static_cast<size_t>(outerCount));
    trace.innerOffset.resize(static_cast<size_t>(innerCount));
    // Offsets in bytes, or in bits for the 1-bit formats.
    const int pixelBits = image.depth();
    auto offsetOf = [pixelBits](int ox) {
        return pixelBits == 1 ? qsizetype(ox) : qsizetype(ox) * (pixelBits / 8);
    };
    const std::vector<int> &outer = plan.quarter ? xAxis.source : yAxis.source;
    const std::vector<int> &inner = plan.quarter ? yAxis.source : xAxis.source;
    for (int i = 0; i < outerCount; ++i)
        trace.outerLine[i] = plan.map.mirrorY ? ih - 1 - outer[i] : outer[i];
    for (int j = 0; j < innerCount; ++j)
        trace.innerOffset[j] = offsetOf(plan.map.mirrorX ? iw - 1 - inner[j] : inner[j]);
    return trace;
}

// Reads again the last (width % 4) pixels of every painted line, which Qt's
// fetch converts on their own (see argb32RoundTripAtLineEnd).
template <typename Reader>
void readLineEnds(Canvas &canvas, const Reader &reader, const uchar *bits, qsizetype bytesPerLine,
                  const Trace &trace, bool transposed, QSize painted)
{
    const int width = painted.width();
    for (int x = width - width % 4; x < width; ++x) {
        for (int y = 0; y < painted.height(); ++y) {
            const int outer = transposed ? x : y;
            const int inner = transposed ? y : x;
            const uchar *line = bits + qsizetype(trace.outerLine[size_t(outer)]) * bytesPerLine;
            const quint32 rgb = reader.at(line, trace.innerOffset[size_t(inner)]);
            if (canvas.planes() == 1) {
                canvas.line(0, y)[x] = uchar(Canvas::greyLevel((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
            } else {
                canvas.line(0, y)[x] = uchar(rgb >> 16);
                canvas.line(1, y)[x] = uchar(rgb >> 8);
                canvas.line(2, y)[x] = uchar(rgb);
            }
        }
    }
}

// Copies the traced pixels with the reader for the picture's format.
void readPixels(const QImage &image, const Plan &plan, const std::array<quint32, 256> &colors,
                const Trace &trace, QSize painted, Canvas &canvas)
{
    const uchar *bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    const int outerCount = int(trace.outerLine.size());
    const int innerCount = int(trace.innerOffset.size());
    const bool grey = canvas.planes() == 1;
    const bool straight = plan.map.isIdentity() && !plan.scaled;
    auto run = [&](const auto &reader) {
        if (grey)
            sampleInto<true>(canvas, reader, bits, bpl, trace.outerLine, outerCount, trace.innerOffset, innerCount,
                             plan.quarter, straight);
        else
            sampleInto<false>(canvas, reader, bits, bpl, trace.outerLine, outerCount, trace.innerOffset,
                              innerCount, plan.quarter, straight);
    };
    switch (plan.format) {
    case QImage::Format_RGB32: run(ReadRgb32()); break;
    case QImage::Format_ARGB32:
        if (plan.scaled) {
            run(ReadArgb32Fetched{argb32RoundTrip()});
            readLineEnds(canvas, ReadArgb32Fetched{argb32RoundTripAtLineEnd()}, bits, bpl, trace, plan.quarter,
                         painted);
        } else {
            run(ReadRgb32());
        }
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
}

} // namespace

bool sample(const QImage &image, SourceMap map, Canvas &canvas)
{
    if (!readable(image))
        return false;
    Plan plan = planFor(image, map, canvas);
    if (!settleRoute(image, plan))
        return false;
    Axis xAxis, yAxis;
    axesFor(image, plan, xAxis, yAxis);
    std::array<quint32, 256> colors{};
    if (plan.indexed)
        colors = indexColors(image, plan.scaled && plan.format == QImage::Format_Indexed8);
    const QSize painted = fillUnpainted(image, plan, colors, xAxis, yAxis, canvas);
    if (painted.width() <= 0 || painted.height() <= 0)
        return true;
    readPixels(image, plan, colors, traceToSource(image, plan, xAxis, yAxis, painted), painted, canvas);
    return true;
}

} // namespace DirectSampling
