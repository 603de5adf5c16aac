/*
 * Sets up a zeroed buffer of padded planes and fills rectangles in it, with x1 and y1 exclusive.
 */
#include "canvas.h"

#include <cstring>

Canvas::Canvas(int width, int height, int planes)
    : m_width(width)
    , m_height(height)
    , m_planes(planes)
    , m_stride(width + 2 * Pad)
    , m_planeSize(size_t(m_stride) * size_t(height))
    , m_data(m_planeSize * size_t(planes))
{
}

void Canvas::fill(int x0, int y0, int x1, int y1, quint32 rgb)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    uchar values[3] = {uchar(rgb >> 16), uchar(rgb >> 8), uchar(rgb)};
    // On a single plane 0xff0000 becomes 30 * 255 / 100 = 76.
    if (m_planes == 1)
        values[0] = uchar(greyLevel(values[0], values[1], values[2]));
    for (int p = 0; p < m_planes; ++p) {
        for (int y = y0; y < y1; ++y)
            std::memset(line(p, y) + x0, values[p], size_t(x1 - x0));
    }
}
