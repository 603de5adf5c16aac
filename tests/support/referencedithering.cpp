/*
 * Turns a picture into one bit per pixel and channel in three passes over one array of ints. The
 * canvas from ReferenceEncoder is unpacked into it, as grey or as red, green and blue, and made
 * linear on request. Each sample is then replaced in place by 0 or 255; error diffusion also
 * changes samples still to be visited, so the visiting order is part of the result. The last pass
 * sets a bit for each 255.
 */
#include "referencedithering.h"

#include "referenceencoder.h"

#include <QImage>

#include <cmath>
#include <map>
#include <vector>

namespace ReferenceDithering {

namespace {

struct Entry
{
    int dx;
    int dy;
    int weight;
};

struct Kernel
{
    int divisor;
    std::vector<Entry> entries;
};

// Holds the error-diffusing methods only. encode() takes a method that is not found here as one
// that passes no error on.
const std::map<EncodeOptions::Dither, Kernel> &kernels()
{
    using D = EncodeOptions::Dither;
    // Offsets are for a line walked left to right. Atkinson's weights add up to 6 of 8, so a
    // quarter of the error is dropped; in the other rows they add up to the divisor.
    static const std::map<D, Kernel> table = {
        {D::Atkinson, {8, {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}}},
        {D::FloydSteinberg, {16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}}},
        {D::Jarvis, {48, {{1, 0, 7}, {2, 0, 5},
                          {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
                          {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}}},
        {D::Stucki, {42, {{1, 0, 8}, {2, 0, 4},
                          {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
                          {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}}},
        {D::Burkes, {32, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}}},
        {D::Sierra, {32, {{1, 0, 5}, {2, 0, 3},
                          {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},
                          {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}}},
    };
    return table;
}

const int Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// The sRGB curve, rounded back to 0 to 255: 128 becomes 55, which falls below the fixed threshold.
int toLinear(int v)
{
    const double s = v / 255.0;
    const double l = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    return int(std::lround(l * 255));
}

} // namespace

QByteArray encode(const QImage &image, const ModelInfo &panel, EncodeOptions::Dither method, bool serpentine,
                  bool linear)
{
    const int W = panel.width;
    const int H = panel.height;
    const int channels = panel.isRGB ? 3 : 1;

    const QImage canvas = ReferenceEncoder::canvas(image, panel);

    std::vector<int> samples(size_t(W * H * channels));
    auto at = [&](int x, int y, int c) -> int & { return samples[size_t((y * W + x) * channels + c)]; };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            if (channels == 1) {
                at(x, y, 0) = (30 * qRed(pixel) + 59 * qGreen(pixel) + 11 * qBlue(pixel)) / 100;
            } else {
                at(x, y, 0) = qRed(pixel);
                at(x, y, 1) = qGreen(pixel);
                at(x, y, 2) = qBlue(pixel);
            }
            // Grey has already been mixed from the gamma-coded channels; making them linear before
            // mixing would give other bytes.
            for (int c = 0; c < channels && linear; ++c)
                at(x, y, c) = toLinear(at(x, y, c));
        }
    }

    const auto kernel = kernels().find(method);
    for (int y = 0; y < H; ++y) {
        const bool backwards = serpentine && kernel != kernels().end() && y % 2 == 1;
        for (int i = 0; i < W; ++i) {
            const int x = backwards ? W - 1 - i : i;
            for (int c = 0; c < channels; ++c) {
                const int v = at(x, y, c);
                int now = v >= 128 ? 255 : 0;
                // Thresholds run from 4 * 0 + 2 = 2 to 4 * 63 + 2 = 254, so 0 stays black and 255
                // stays white.
                if (method == EncodeOptions::Dither::Ordered)
                    now = v >= 4 * Bayer[y % 8][x % 8] + 2 ? 255 : 0;
                at(x, y, c) = now;
                if (kernel == kernels().end())
                    continue;
                const int error = v - now;
                for (const Entry &entry : kernel->second.entries) {
                    // Mirrored on a backward line, so that dx = 1 still points at the sample
                    // visited next.
                    const int nx = x + (backwards ? -entry.dx : entry.dx);
                    const int ny = y + entry.dy;
                    if (nx < 0 || nx >= W || ny >= H)
                        continue;
                    int &s = at(nx, ny, c);
                    // Multiplying comes before the truncating division: error 100 with weight 7 of
                    // 16 gives 700 / 16 = 43. The clamp keeps every sample within 0 to 255 for the
                    // thresholds.
                    s = std::min(255, std::max(0, s + error * entry.weight / kernel->second.divisor));
                }
            }
        }
    }

    QByteArray stream;
    for (int y = 0; y < H; ++y) {
        for (int x0 = 0; x0 < W; x0 += 8) {
            quint32 value = 0;
            for (int k = 0; k < 8 && x0 + k < W; ++k) {
                for (int c = 0; c < channels; ++c) {
                    // The leftmost pixel takes the lowest bits: in RGB, green of pixel 2 is bit 3
                    // * 2 + 1 = 7. A short last group leaves its upper bits 0.
                    if (at(x0 + k, y, c) == 255)
                        value |= 1u << (channels * k + c);
                }
            }
            for (int b = 0; b < channels; ++b)
                stream.append(char((value >> (8 * b)) & 0xff));
        }
    }
    return stream;
}

} // namespace ReferenceDithering
