/*
 * Encodes a picture by sampling it onto a canvas, which tone and dithering then rewrite in turn
 * before it is packed. Tone has to precede dithering, since pack() keeps one bit per sample. The
 * canvas belongs to the thread, so concurrent calls do not share it.
 */
#include "panelencoder.h"

#include "canvas.h"
#include "errordiffusion.h"
#include "ordereddither.h"
#include "panelstream.h"
#include "samplingcheck.h"
#include "tone.h"
#include "turn.h"

namespace PanelEncoder {

namespace {

void dither(Canvas &canvas, EncodeOptions::Dither method, bool serpentine)
{
    switch (method) {
    case EncodeOptions::Dither::Ordered: OrderedDither::ordered(canvas); break;
    case EncodeOptions::Dither::Threshold: OrderedDither::threshold(canvas); break;
    default: ErrorDiffusion::run(canvas, method, serpentine); break;
    }
}

} // namespace

std::array<uchar, 256> toneCurve(const EncodeOptions &options)
{
    return Tone::curve(options);
}

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    return encode(StoredPicture{image}, panel, options);
}

QByteArray encode(const StoredPicture &picture, const ModelInfo &panel, const EncodeOptions &options)
{
    const int W = panel.width, H = panel.height;
    if (W <= 0 || H <= 0)
        return QByteArray();
    const int planes = panel.isRGB ? 3 : 1;
    QByteArray stream(panel.bytesPerImage(), '\0');
    // A null picture still gives a full-length stream, its zero bits all dark.
    if (picture.isNull())
        return stream;

    // Kept for the next call: a new canvas costs more than filling it, the
    // fresh pages of memory above all.
    thread_local Canvas canvas;
    // A reused canvas holds the last picture's samples, so sampling must write every pixel,
    // borders included.
    if (!canvas.hasShape(W, H, planes))
        canvas = Canvas(W, H, planes);

    const QSize upright = picture.uprightSize();
    const Turn turn = Turns::forRotation(upright, panel, options.rotation);
    SamplingCheck::sampleCanvas(picture, turn, options.fit, canvas);
    // A quarter turn swaps the sides: a 4000 x 3000 picture lies on the canvas as 3000 x 4000.
    if (options.changesTone())
        Tone::apply(canvas, options, Turns::isQuarter(turn) ? upright.transposed() : upright);
    dither(canvas, options.dither, options.serpentine && options.diffusesError());
    PanelStream::pack(canvas, stream.data());
    return stream;
}

} // namespace PanelEncoder
