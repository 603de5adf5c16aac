// The encoder on small pictures of every QImage format for small panels of
// any shape, so that a run takes well under a millisecond: the same code as
// fuzz_imageencoder, thousands of times a second. Every stream is checked
// for its length and the unused bits of each line's last byte; one input in
// CompareEvery (chosen by a hash of the input, so that the share holds
// whatever the fuzzer learns) is held byte for byte to the literal Qt path
// of the tests, which costs several times the encoder.
//
// The input, in order (missing bytes read as 0):
//   1 byte   the format: byte % NImageFormats; Format_Invalid stands for a
//            null QImage();
//   1 byte   the panel: colour when bit 0 is set, mounted turned when bit 1;
//   1 + 1    the panel's width and height: 1 + byte % MaxPanelSide each;
//   then the picture as PictureInput reads it, sides up to 256, at most
//            4096 pixels.

#include "fuzzsupport.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "pictureinput.h"
#include "referenceencoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using FuzzSupport::check;

namespace {

constexpr int MaxPanelSide = 80;
constexpr int MaxSide = 256;
constexpr int MaxPixels = 4096;
constexpr uint32_t CompareEvery = 4;

// FNV-1a: spreads inputs evenly, whatever their bytes.
uint32_t hashOf(const uint8_t *data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::setUp("fuzz_smallpictures");
    // Should this Qt sample differently, the encoder takes Qt's own calls and
    // the comparison holds Qt to itself: say so.
    if (!ImageEncoder::samplesDirectly())
        fprintf(stderr, "fuzz_smallpictures: the encoder does not sample by itself with this Qt\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PictureInput input(data, size);
    const auto format = QImage::Format(input.byte() % QImage::NImageFormats);
    const uint kind = input.byte();
    ModelInfo panel;
    panel.isRGB = (kind & 1) != 0;
    panel.isRotated180 = (kind & 2) != 0;
    panel.width = 1 + int(input.byte() % MaxPanelSide);
    panel.height = 1 + int(input.byte() % MaxPanelSide);
    const QImage image = input.picture(format, MaxSide, MaxPixels);

    const QByteArray actual = ImageEncoder::encode(image, panel);
    const int groups = (panel.width + 7) / 8;
    const int lineBytes = panel.isRGB ? 3 * groups : groups;
    if (actual.size() != lineBytes * panel.height)
        FuzzSupport::fail("a stream of another length", QByteArray::number(actual.size()));
    // Pixels past the panel's width are off: 1 bit each, or 3 for colour.
    const int unusedBits = (panel.isRGB ? 3 : 1) * (groups * 8 - panel.width);
    if (unusedBits > 0) {
        const uint32_t mask = ~((1u << (panel.isRGB ? 24 - unusedBits : 8 - unusedBits)) - 1)
                & (panel.isRGB ? 0xffffffu : 0xffu);
        for (int y = 0; y < panel.height; ++y) {
            const uchar *last = reinterpret_cast<const uchar *>(actual.constData())
                    + (y + 1) * lineBytes - (panel.isRGB ? 3 : 1);
            const uint32_t value = panel.isRGB
                    ? (last[0] | (last[1] << 8) | (uint32_t(last[2]) << 16))
                    : last[0];
            if ((value & mask) != 0)
                FuzzSupport::fail("a pixel past the panel's width is on", QByteArray::number(y));
        }
    }

    if (hashOf(data, size) % CompareEvery == 0) {
        const QByteArray expected = ReferenceEncoder::encode(image, panel);
        if (actual != expected) {
            const QString name = QStringLiteral("%1 x %2").arg(panel.width).arg(panel.height);
            reportEncoderDifference("fuzz_smallpictures", actual, expected, image, name, panel,
                                    input.layout());
            abort();
        }
    }
    return 0;
}
