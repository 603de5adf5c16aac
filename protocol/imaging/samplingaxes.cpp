#include "samplingaxes.h"

#include <QTransform>
#include <QtMath>

#include <algorithm>

namespace SamplingAxes {

QSize fittedSize(QSize size, int width, int height)
{
    size.scale(width, height, Qt::KeepAspectRatio);
    return QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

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
// On x86 the blit of premultiplied 32-bit pixels is Qt's SSE2 one, which in
// Qt 5 truncates the step before it finds the first pixel: where the fitted
// extent falls just short of a whole number (206 * (1 / 206)), it starts a
// pixel earlier than the plain blit. Qt 6's starts where the plain one does.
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

} // namespace SamplingAxes
