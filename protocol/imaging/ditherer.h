#ifndef DITHERER_H
#define DITHERER_H

#include "encodeoptions.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Reduces one plane (grey) or three (red, green, blue) of 8-bit samples to
// lit or dark and packs them into a panel's upload stream.
//
// Error diffusion follows the window's Atkinson dithering to the letter, with
// any kernel of the table: a sample is lit when it is 128 or more; its error
// (old value minus new) goes to each neighbour of the kernel as error x weight
// / divisor, truncated toward zero, and the neighbour is held to 0..255 right
// after each share arrives. Pixels are visited row by row from the top, each
// row from the left (or, serpentine, every other row from the right with the
// kernel mirrored). The ordered method lights a sample v at (x, y) when
// v >= 4 x M + 2, M being the entry (0 to 63) of the 8 x 8 Bayer matrix at
// (x mod 8, y mod 8); the threshold method when v >= 128.
class Ditherer
{
public:
    Ditherer(int width, int height, int planes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int planes() const { return m_planes; }
    // Row y of plane p: width() samples to fill before run(); the rows of a
    // plane are stride() apart.
    uchar *line(int plane, int y) { return m_data.data() + offsetOf(plane, y); }
    qsizetype stride() const { return m_stride; }

    // Settles every sample: afterwards it is lit when it is 128 or more.
    void run(EncodeOptions::Dither method, bool serpentine);

    // The stream, line by line: one bit per pixel (bit k of a byte is pixel
    // 8j + k, 1 lit) for one plane; for three planes, every 8 pixels are a
    // 24-bit value, least significant byte first, with red, green and blue of
    // pixel 8j + k at bits 3k, 3k + 1 and 3k + 2. Writes height() lines of
    // (width() + 7) / 8 bytes per plane.
    void pack(char *out) const;

private:
    // Two samples of room on either side of a row, which stay 0.
    static constexpr int Pad = 2;

    size_t offsetOf(int plane, int y) const
    {
        return size_t(plane) * m_planeSize + size_t(y) * size_t(m_stride) + Pad;
    }
    void diffuse(EncodeOptions::Dither method, bool serpentine);
    void ordered();
    void threshold();

    int m_width;
    int m_height;
    int m_planes;
    int m_stride;
    size_t m_planeSize;
    std::vector<uchar> m_data;
};

#endif // DITHERER_H
