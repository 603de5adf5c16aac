/*
 * Passes encoding on to PanelEncoder and the sampling check to SamplingCheck. placeOnCanvas stops
 * short of dithering: it samples the picture into a canvas kept per thread, then copies the planes
 * out to the caller.
 */
#include "imageencoder.h"

#include "canvas.h"
#include "panelencoder.h"
#include "samplingcheck.h"
#include "turn.h"

#include <QImage>

#include <cstring>

// The window's encoding is the default options' one: PanelEncoder's steps
// with Atkinson's kernel.

bool ImageEncoder::samplesDirectly()
{
    return SamplingCheck::samplesDirectly();
}

void ImageEncoder::resetSamplingCheck(bool forceMismatch)
{
    SamplingCheck::reset(forceMismatch);
}

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel)
{
    return PanelEncoder::encode(image, panel, EncodeOptions());
}

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    return PanelEncoder::encode(image, panel, options);
}

QByteArray ImageEncoder::encode(const StoredPicture &picture, const ModelInfo &panel, const EncodeOptions &options)
{
    return PanelEncoder::encode(picture, panel, options);
}

int ImageEncoder::windowTurn(const QImage &image, const ModelInfo &panel)
{
    return int(Turns::windowTurn(image.size(), panel));
}

void ImageEncoder::placeOnCanvas(const QImage &image, const ModelInfo &panel, int quarterTurns,
                                 EncodeOptions::Fit fit, uchar *const *planes, qsizetype stride)
{
    const int W = panel.width, H = panel.height;
    const int planeCount = panel.isRGB ? 3 : 1;
    if (W <= 0 || H <= 0)
        return;
    // Kept for the next call, like the encoder's.
    thread_local Canvas canvas;
    // A canvas of the same shape is reused with the last picture's samples still in it, so a null
    // image needs the explicit fill with black below.
    if (!canvas.hasShape(W, H, planeCount))
        canvas = Canvas(W, H, planeCount);
    if (image.isNull())
        canvas.fill(0, 0, W, H, 0);
    else
        SamplingCheck::sampleCanvas(StoredPicture{image}, Turns::fromQuarters(quarterTurns), fit, canvas);
    for (int p = 0; p < planeCount; ++p) {
        // Copied row by row because the two strides may differ: with W = 250 and a stride of 256,
        // the last 6 bytes of each caller's row stay untouched.
        for (int y = 0; y < H; ++y)
            std::memcpy(planes[p] + qsizetype(y) * stride, canvas.line(p, y), size_t(W));
    }
}
