#ifndef SAMPLINGAXES_H
#define SAMPLINGAXES_H

#include <QSize>

#include <vector>

// Where Qt's nearest-pixel fit takes each target pixel from, one axis at a
// time, for each of the paths that QImage::transformed takes (see
// directsampling.cpp).
namespace SamplingAxes {

// The source index of each target pixel along one axis; the first `painted`
// target pixels receive a source pixel, the rest keep the blank value.
struct Axis
{
    std::vector<int> source;
    int painted = 0;
};

// QSize::scale with Qt::KeepAspectRatio, then at least 1 x 1 as QImage::scaled does.
QSize fittedSize(QSize size, int width, int height);

// No scaling: pixel i from pixel i.
Axis identityAxis(int n);
// QImage::transformed for 1- and 8-bit formats.
Axis indexedAxis(double inverseScale, int from, int to);
// The raster engine's scaled blit; truncatedStart for the way Qt 5's blit of
// premultiplied pixels on x86 finds its first pixel.
Axis blitAxis(double targetExtent, int from, int to, int lineLimit, bool truncatedStart);
// The raster engine's texture fetch, both axes at once.
void fetchAxes(double sx, double sy, int fromW, int fromH, int toW, int toH, Axis &xAxis, Axis &yAxis);

} // namespace SamplingAxes

#endif // SAMPLINGAXES_H
