#include "imageencoder.h"

#include "canvas.h"
#include "errordiffusion.h"
#include "panelencoder.h"
#include "samplingcheck.h"
#include "turn.h"

#include <QImage>

#include <cstring>

// The window's encoding: the canvas (turn.h; samplingcheck.h chooses between
// the encoder's own sampling, directsampling.cpp, and Qt's calls,
// qtsampling.cpp), then Atkinson error diffusion and packing in one pass
// (errordiffusion.h). The other options take PanelEncoder's steps.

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
    const int W = panel.width, H = panel.height;
    if (W <= 0 || H <= 0)
        return QByteArray();
    QByteArray stream(panel.bytesPerImage(), '\0');
    if (image.isNull())
        return stream;

    Canvas canvas(W, H, panel.isRGB ? 3 : 1);
    SamplingCheck::sampleCanvas(image, Turns::windowTurn(image, panel), EncodeOptions::Fit::Contain, canvas);
    ErrorDiffusion::atkinsonAndPack(canvas, stream.data());
    return stream;
}

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    if (options.isDefault())
        return encode(image, panel);
    return PanelEncoder::encode(image, panel, options);
}

int ImageEncoder::windowTurn(const QImage &image, const ModelInfo &panel)
{
    return int(Turns::windowTurn(image, panel));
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
    if (!canvas.hasShape(W, H, planeCount))
        canvas = Canvas(W, H, planeCount);
    if (image.isNull())
        canvas.fill(0, 0, W, H, 0);
    else
        SamplingCheck::sampleCanvas(image, Turns::fromQuarters(quarterTurns), fit, canvas);
    for (int p = 0; p < planeCount; ++p) {
        for (int y = 0; y < H; ++y)
            std::memcpy(planes[p] + qsizetype(y) * stride, canvas.line(p, y), size_t(W));
    }
}
