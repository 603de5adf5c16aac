// Feeds arbitrary small pictures of every QImage format, in buffers of their
// own or over outside memory with any line length, to the encoder for every
// panel, and holds the stream byte for byte to the literal Qt path of the
// tests. The real panels make each run slow; fuzz_smallpictures takes the
// same code quickly on small panels.
//
// The input, in order (missing bytes read as 0):
//   1 byte   the format: byte % NImageFormats; Format_Invalid stands for a
//            null QImage();
//   1 byte   the panel: byte % the catalogue's size, in catalogue order;
//   then the picture as PictureInput reads it, sides up to 1024, at most
//            16384 pixels.

#include "fuzzsupport.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "pictureinput.h"
#include "referenceencoder.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxSide = 1024;
constexpr int MaxPixels = 16384;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::setUp("fuzz_imageencoder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PictureInput input(data, size);
    const auto format = QImage::Format(input.byte() % QImage::NImageFormats);
    const int panelIndex = int(input.byte() % uint(modelCatalog.size()));
    const QImage image = input.picture(format, MaxSide, MaxPixels);

    const auto panel = modelCatalog.cbegin() + panelIndex;
    const QByteArray actual = ImageEncoder::encode(image, panel.value());
    const QByteArray expected = ReferenceEncoder::encode(image, panel.value());
    if (actual != expected) {
        reportEncoderDifference("fuzz_imageencoder", actual, expected, image, panel.key(),
                                panel.value(), input.layout());
        abort();
    }
    return 0;
}
