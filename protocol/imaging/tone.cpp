/*
 * Turns the tone options into a table of 256 values and then replaces the canvas samples in place
 * through it. The arithmetic thus runs once per possible value, not per pixel, and all planes
 * share one table.
 */
#include "tone.h"

#include "canvas.h"
#include "samplelevel.h"

#include <cmath>

namespace Tone {

namespace {

// sRGB to linear intensity, both 0..255.
int linearOf(int v)
{
    const double s = v / 255.0;
    const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    return int(std::lround(linear * 255.0));
}

} // namespace

std::array<uchar, 256> curve(const EncodeOptions &options)
{
    const int c = options.contrast;
    const int b = options.brightness;
    std::array<uchar, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        int s = options.invert ? 255 - v : v;
        // Full contrast needs its own branch, as 100 - c would be a zero divisor. Otherwise, with
        // v = 100, contrast 50 gives 128 - 28 * 100 / 50 = 72, and contrast -50 gives 114.
        if (c == EncodeOptions::MaxLevel)
            s = s >= 128 ? 255 : 0;
        else if (c > 0)
            s = SampleLevel::clamp255(128 + (s - 128) * 100 / (100 - c));
        else if (c < 0)
            s = SampleLevel::clamp255(128 + (s - 128) * (100 + c) / 100);
        if (b != 0)
            s = SampleLevel::clamp255(s + b * 255 / 100);
        // Comes last, so it works on the adjusted sample: 188 becomes 128, while 187 becomes 127.
        if (options.linear)
            s = linearOf(s);
        curve[size_t(v)] = uchar(s);
    }
    return curve;
}

void apply(Canvas &canvas, const EncodeOptions &options, QSize turned)
{
    const int W = canvas.width(), H = canvas.height();
    // Contain leaves black on the right or at the bottom, which is the
    // panel's, not the picture's.
    int pictureWidth = W, pictureHeight = H;
    if (options.fit == EncodeOptions::Fit::Contain) {
        // A very flat picture can scale to nothing: 1000 x 2 on a 200 x 100 canvas gives 200 x 0,
        // which the bound below raises to one row.
        turned.scale(W, H, Qt::KeepAspectRatio);
        pictureWidth = qBound(1, turned.width(), W);
        pictureHeight = qBound(1, turned.height(), H);
    }
    const std::array<uchar, 256> values = curve(options);
    for (int p = 0; p < canvas.planes(); ++p) {
        for (int y = 0; y < pictureHeight; ++y) {
            uchar *row = canvas.line(p, y);
            for (int x = 0; x < pictureWidth; ++x)
                row[x] = values[row[x]];
        }
    }
}

} // namespace Tone
