/*
 * Settles each sample to 0 or 255 in place, every plane on its own, against either a cut that
 * depends on position or a fixed one.
 */
#include "ordereddither.h"

#include "canvas.h"

namespace OrderedDither {

namespace {

constexpr int Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

} // namespace

void ordered(Canvas &canvas)
{
    const int width = canvas.width();
    for (int p = 0; p < canvas.planes(); ++p) {
        for (int y = 0; y < canvas.height(); ++y) {
            uchar thresholds[8];
            // Runs from 2 to 254, so 0 stays dark and 255 is lit everywhere; a flat 128 passes the
            // entries up to 31, lighting half of each 8 x 8 tile.
            for (int i = 0; i < 8; ++i)
                thresholds[i] = uchar(4 * Bayer[y & 7][i] + 2);
            uchar *row = canvas.line(p, y);
            for (int x = 0; x < width; ++x)
                row[x] = row[x] >= thresholds[x & 7] ? 255 : 0;
        }
    }
}

void threshold(Canvas &canvas)
{
    const int width = canvas.width();
    for (int p = 0; p < canvas.planes(); ++p) {
        for (int y = 0; y < canvas.height(); ++y) {
            uchar *row = canvas.line(p, y);
            for (int x = 0; x < width; ++x)
                row[x] = row[x] >= 128 ? 255 : 0;
        }
    }
}

} // namespace OrderedDither
