#include "errordiffusion.h"

#include "canvas.h"
#include "samplelevel.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

// How the error diffusion stays fast
// ----------------------------------
// Because a neighbour is held to 0..255 after every share, the shares that a
// sample receives must arrive in the order in which their pixels are visited.
// Row by row that works out as:
//  - when a row starts, the shares from the rows above are in place;
//  - walking the row, each sample takes the shares of the one or two samples
//    before it, is settled and passes its own shares to the one or two after
//    it: a chain of one addition and one look-up from sample to sample. It
//    keeps the value it was settled from, which tells whether it is lit and
//    what its error is;
//  - then each row below gets the settled row's shares, one kernel entry
//    after another in the order in which their sources were visited (the
//    entry whose source lies first along the walk comes first), sixteen
//    samples at a time, where saturating byte arithmetic does the holding.
// The three planes of a colour panel are walked side by side, so that their
// chains overlap. The code for each kernel is made from its line of the
// table with the weights as constants.

namespace {

struct Kernel
{
    int divisor;
    int right[2];    // to (x + 1, y) and (x + 2, y)
    int below[2][5]; // to (x - 2 .. x + 2, y + 1) and (x - 2 .. x + 2, y + 2)
};

// The error-diffusion methods, in the order of EncodeOptions::Dither.
constexpr Kernel Kernels[] = {
    {8, {1, 1}, {{0, 1, 1, 1, 0}, {0, 0, 1, 0, 0}}},  // Atkinson: a quarter of the error is dropped
    {16, {7, 0}, {{0, 3, 5, 1, 0}, {0, 0, 0, 0, 0}}}, // Floyd-Steinberg
    {48, {7, 5}, {{3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}}, // Jarvis, Judice and Ninke
    {42, {8, 4}, {{2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}}, // Stucki
    {32, {8, 4}, {{2, 4, 8, 4, 2}, {0, 0, 0, 0, 0}}}, // Burkes
    {32, {5, 3}, {{2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}}, // Sierra, three rows
};

constexpr int MaxPlanes = 3;
// The kernels below the row use at most this many different weights.
constexpr int MaxWeights = 4;

using SampleLevel::clamp255;

// The error of a sample settled from the value v: old value minus new.
constexpr int errorOf(int v)
{
    return v - (v >= 128 ? 255 : 0);
}

// clamp255(v) looked up at heldTable()[v] for v from -HeldRoom to 255 + HeldRoom:
// one load instead of two comparisons in the walk.
constexpr int HeldRoom = 128;

const uchar *heldTable()
{
    static const std::array<uchar, 256 + 2 * HeldRoom> table = [] {
        std::array<uchar, 256 + 2 * HeldRoom> t{};
        for (int v = -HeldRoom; v < 256 + HeldRoom; ++v)
            t[size_t(v + HeldRoom)] = uchar(clamp255(v));
        return t;
    }();
    return table.data() + HeldRoom;
}

// The share that a sample settled from v passes on with the weight.
constexpr int shareOf(int v, int weight, int divisor)
{
    return errorOf(v) * weight / divisor; // truncated toward zero
}

// Each method's code is made from its line of the table, with the weights
// known to the compiler.
template <int Method>
struct Diffusion
{
    static constexpr Kernel K = Kernels[Method];

    // The walk along a row carries the share that each sample passes to the
    // next one, biased to be 0..2 x Bias. A sample whose pending value is p
    // (all else received) and that receives the share s settles at
    // clamp(p + s) and passes on chained[p * Span + s + Bias]: one addition
    // and one look-up from one sample to the next.
    static constexpr int Bias = 127 * K.right[0] / K.divisor;
    static constexpr int Span = 2 * Bias + 1;

    static const uint8_t *chained()
    {
        static const std::vector<uint8_t> table = [] {
            std::vector<uint8_t> t(size_t(256 * Span));
            for (int p = 0; p < 256; ++p) {
                for (int s = -Bias; s <= Bias; ++s)
                    t[size_t(p * Span + s + Bias)] = uint8_t(shareOf(clamp255(p + s), K.right[0], K.divisor) + Bias);
            }
            return t;
        }();
        return table.data();
    }

    // Settles one row of each plane, walking in direction Dir. Each sample
    // keeps the value it was settled from: lit when it is 128 or more, and
    // its error for the rows below follows from it. `line[p][x]` may be read
    // two samples past either end.
    template <int Planes, int Dir>
    static void walk(uchar *const *lines, int width)
    {
        const uint8_t *const chain = chained();
        static const std::array<int8_t, 256> shareTwoOn = [] {
            std::array<int8_t, 256> t{};
            for (int v = 0; v < 256; ++v)
                t[size_t(v)] = int8_t(shareOf(v, K.right[1], K.divisor));
            return t;
        }();
        const uchar *const held = heldTable();
        uchar *line[Planes];
        int pending[Planes];     // this sample, all but the share of the one before it
        int pendingNext[Planes]; // the next one, all but the shares of this one and the one before
        uint32_t left[Planes];   // the biased share from the sample before
        const int start = Dir > 0 ? 0 : width - 1;
        for (int p = 0; p < Planes; ++p) {
            line[p] = lines[p];
            pending[p] = line[p][start];
            pendingNext[p] = line[p][start + Dir];
            left[p] = Bias;
        }
        for (int i = 0, x = start; i < width; ++i, x += Dir) {
            for (int p = 0; p < Planes; ++p) {
                const uint32_t index = uint32_t(pending[p] * Span) + left[p];
                const int v = held[pending[p] + int(left[p]) - Bias];
                left[p] = chain[index];
                const int after = line[p][x + 2 * Dir];
                line[p][x] = uchar(v);
                pending[p] = pendingNext[p];
                pendingNext[p] = K.right[1] != 0 ? held[after + shareTwoOn[size_t(v)]] : after;
            }
        }
    }

    // The different weights below the row, and which of them each entry uses.
    struct Weights
    {
        int count = 0;
        int weight[MaxWeights] = {};
        int of[2][5] = {}; // -1: none
    };
    static constexpr Weights weightsBelow()
    {
        Weights w;
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 5; ++i) {
                const int weight = K.below[row][i];
                w.of[row][i] = -1;
                if (weight == 0)
                    continue;
                int k = 0;
                while (k < w.count && w.weight[k] != weight)
                    ++k;
                if (k == w.count)
                    w.weight[w.count++] = weight;
                w.of[row][i] = k;
            }
        }
        return w;
    }
    static constexpr Weights Used = weightsBelow();

    // The shares of the settled row for each weight, split into what they
    // add (lighter[k][x]) and what they take away (darker[k][x]): one of the
    // two is 0. Two samples of room on either side, where the settled row's
    // margins read as 0 and pass on nothing.
    struct ShareRows
    {
        uchar *lighter[MaxWeights];
        uchar *darker[MaxWeights];
    };

    // n / divisor as (n x Magic) >> 16, which vector code does in one step;
    // exact for every error times weight that occurs.
    static constexpr uint32_t Magic = (65536 + K.divisor - 1) / K.divisor;
    static constexpr bool magicIsExact()
    {
        for (uint32_t n = 0; n <= 127 * 8; ++n) {
            if ((n * Magic) >> 16 != n / K.divisor)
                return false;
        }
        return true;
    }
    static_assert(magicIsExact(), "the divisor needs a larger magic number");

    template <int Weight>
    static void sharesOf(const uchar *__restrict settled, uchar *__restrict lighter, uchar *__restrict darker,
                         int width)
    {
        static_assert(Weight <= 8, "errors times weights up to 127 x 8");
        int x = -2;
#ifdef __SSE2__
        // The error's size is min(v, 255 - v); lit samples (top bit set) take away.
        const __m128i ones = _mm_set1_epi8(char(0xff));
        const __m128i zero = _mm_setzero_si128();
        const __m128i factor = _mm_set1_epi16(short(Weight * Magic));
        static_assert(Weight * Magic < 65536, "one 16-bit multiplication");
        for (; x + 16 <= width + 2; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(settled + x));
            const __m128i size = _mm_min_epu8(v, _mm_xor_si128(v, ones));
            const __m128i lit = _mm_cmplt_epi8(v, zero);
            const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(size, zero), factor);
            const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(size, zero), factor);
            const __m128i share = _mm_packus_epi16(low, high);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(lighter + x), _mm_andnot_si128(lit, share));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(darker + x), _mm_and_si128(lit, share));
        }
#endif
        for (; x < width + 2; ++x) {
            const uint16_t v = settled[x];
            const uint16_t lit = v >> 7;
            const uint16_t share = uint16_t((uint32_t((lit ? 255 - v : v) * Weight) * Magic) >> 16);
            lighter[x] = uchar(lit ? 0 : share);
            darker[x] = uchar(lit ? share : 0);
        }
    }

    template <int... I>
    static void allSharesOf(const uchar *settled, const ShareRows &rows, int width, std::integer_sequence<int, I...>)
    {
        ((I < Used.count ? sharesOf<Used.weight[I]>(settled, rows.lighter[I], rows.darker[I], width) : void()), ...);
    }

    // The share of one kernel entry that arrives at x, from the sample at
    // x - dx along the walk.
    template <int Below, int Dx, int Dir>
    static int take(int value, const ShareRows &rows, int x)
    {
        constexpr int k = Used.of[Below - 1][Dx + 2];
        if constexpr (k < 0)
            return value;
        else
            return clamp255(value + rows.lighter[k][x - Dir * Dx] - rows.darker[k][x - Dir * Dx]);
    }

#ifdef __SSE2__
    // The same for sixteen samples from x on: saturating byte arithmetic is
    // the clamp.
    template <int Below, int Dx, int Dir>
    static __m128i take16(__m128i values, const ShareRows &rows, int x)
    {
        constexpr int k = Used.of[Below - 1][Dx + 2];
        if constexpr (k < 0) {
            return values;
        } else {
            const int from = x - Dir * Dx;
            const __m128i lighter = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows.lighter[k] + from));
            const __m128i darker = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows.darker[k] + from));
            return _mm_subs_epu8(_mm_adds_epu8(values, lighter), darker);
        }
    }
#endif

    // The settled row's shares arriving along a row below. The entry whose
    // source is visited first is the one reaching furthest back along the
    // walk: the largest dx, in either direction.
    template <int Below, int Dir>
    static void spread(uchar *target, const ShareRows &rows, int width)
    {
        int x = 0;
#ifdef __SSE2__
        for (; x + 16 <= width; x += 16) {
            __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i *>(target + x));
            values = take16<Below, 2, Dir>(values, rows, x);
            values = take16<Below, 1, Dir>(values, rows, x);
            values = take16<Below, 0, Dir>(values, rows, x);
            values = take16<Below, -1, Dir>(values, rows, x);
            values = take16<Below, -2, Dir>(values, rows, x);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + x), values);
        }
#endif
        for (; x < width; ++x) {
            int value = target[x];
            value = take<Below, 2, Dir>(value, rows, x);
            value = take<Below, 1, Dir>(value, rows, x);
            value = take<Below, 0, Dir>(value, rows, x);
            value = take<Below, -1, Dir>(value, rows, x);
            value = take<Below, -2, Dir>(value, rows, x);
            target[x] = uchar(value);
        }
    }

    template <int Dir>
    static void spreadDown(Canvas &planes, int y, const ShareRows &rows)
    {
        constexpr bool twoBelow = K.below[1][0] + K.below[1][1] + K.below[1][2] + K.below[1][3] + K.below[1][4] > 0;
        const int width = planes.width();
        for (int p = 0; p < planes.planes() && y + 1 < planes.height(); ++p) {
            allSharesOf(planes.line(p, y), rows, width, std::make_integer_sequence<int, Used.count>());
            spread<1, Dir>(planes.line(p, y + 1), rows, width);
            if (twoBelow && y + 2 < planes.height())
                spread<2, Dir>(planes.line(p, y + 2), rows, width);
        }
    }

    static void run(Canvas &planes, bool serpentine)
    {
        const int width = planes.width(), height = planes.height(), count = planes.planes();
        const size_t rowSize = size_t(width) + 4;
        std::vector<uchar> shareData(2 * MaxWeights * rowSize);
        ShareRows shares;
        for (int k = 0; k < MaxWeights; ++k) {
            shares.lighter[k] = shareData.data() + size_t(2 * k) * rowSize + 2;
            shares.darker[k] = shareData.data() + size_t(2 * k + 1) * rowSize + 2;
        }
        uchar *lines[MaxPlanes] = {};
        for (int y = 0; y < height; ++y) {
            for (int p = 0; p < count; ++p)
                lines[p] = planes.line(p, y);
            if (serpentine && (y & 1)) {
                count == 1 ? walk<1, -1>(lines, width) : walk<MaxPlanes, -1>(lines, width);
                spreadDown<-1>(planes, y, shares);
            } else {
                count == 1 ? walk<1, 1>(lines, width) : walk<MaxPlanes, 1>(lines, width);
                spreadDown<1>(planes, y, shares);
            }
        }
    }
};

} // namespace

namespace ErrorDiffusion {

void run(Canvas &canvas, EncodeOptions::Dither method, bool serpentine)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    static_assert(std::size(Kernels) == 6, "a run for every kernel");
    switch (method) {
    case EncodeOptions::Dither::Atkinson: Diffusion<0>::run(canvas, serpentine); break;
    case EncodeOptions::Dither::FloydSteinberg: Diffusion<1>::run(canvas, serpentine); break;
    case EncodeOptions::Dither::Jarvis: Diffusion<2>::run(canvas, serpentine); break;
    case EncodeOptions::Dither::Stucki: Diffusion<3>::run(canvas, serpentine); break;
    case EncodeOptions::Dither::Burkes: Diffusion<4>::run(canvas, serpentine); break;
    case EncodeOptions::Dither::Sierra: Diffusion<5>::run(canvas, serpentine); break;
    default: break;
    }
}

} // namespace ErrorDiffusion
