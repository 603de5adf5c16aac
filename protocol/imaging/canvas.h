#ifndef CANVAS_H
#define CANVAS_H

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The picture on its way to the panel: one byte per sample, one plane (grey)
// or three (red, green, blue) in one buffer, each plane the panel's height in
// lines of its width in samples. Every line has two spare samples on either
// side, which stay 0, so that the error diffusion never needs to ask whether
// a neighbour is on the line.
class Canvas
{
public:
    static constexpr int Pad = 2;

    Canvas(int width = 0, int height = 0, int planes = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int planes() const { return m_planes; }
    // The distance between the lines of a plane.
    qsizetype stride() const { return m_stride; }
    bool hasShape(int width, int height, int planes) const
    {
        return m_width == width && m_height == height && m_planes == planes;
    }
    // Line y of plane p, at its first sample.
    uchar *line(int p, int y) { return m_data.data() + offsetOf(p, y); }
    const uchar *line(int p, int y) const { return m_data.data() + offsetOf(p, y); }
    bool operator==(const Canvas &other) const { return m_data == other.m_data; }

    // Fills the rectangle with one colour (grey for a single plane).
    void fill(int x0, int y0, int x1, int y1, quint32 rgb);

    // The grey level that a monochrome panel gets for a colour, truncated.
    static uint greyLevel(uint r, uint g, uint b) { return (30 * r + 59 * g + 11 * b) / 100; }

private:
    size_t offsetOf(int p, int y) const
    {
        return size_t(p) * m_planeSize + size_t(y) * size_t(m_stride) + Pad;
    }

    int m_width;
    int m_height;
    int m_planes;
    int m_stride;
    size_t m_planeSize;
    std::vector<uchar> m_data;
};

#endif // CANVAS_H
