#include "panelencoder.h"

#include "canvas.h"
#include "errordiffusion.h"
#include "imageencoder.h"
#include "ordereddither.h"
#include "panelstream.h"
#include "samplelevel.h"

#include <QSize>

#include <cmath>

namespace PanelEncoder {

namespace {

// sRGB to linear intensity, both 0..255.
int linearOf(int v)
{
    const double s = v / 255.0;
    const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    return int(std::lround(linear * 255.0));
}

// The quarter turns clockwise of the pixel stream for the rotation.
int quarterTurns(const QImage &image, const ModelInfo &panel, EncodeOptions::Rotation rotation)
{
    if (rotation == EncodeOptions::Rotation::Auto)
        return ImageEncoder::windowTurn(image, panel);
    // As seen on the kit: a panel mounted upside down takes a half turn more.
    const int seen = int(rotation) - int(EncodeOptions::Rotation::None);
    return (seen + (panel.isRotated180 ? 2 : 0)) % 4;
}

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
    const int c = options.contrast;
    const int b = options.brightness;
    std::array<uchar, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        int s = options.invert ? 255 - v : v;
        if (c == EncodeOptions::MaxLevel)
            s = s >= 128 ? 255 : 0;
        else if (c > 0)
            s = SampleLevel::clamp255(128 + (s - 128) * 100 / (100 - c));
        else if (c < 0)
            s = SampleLevel::clamp255(128 + (s - 128) * (100 + c) / 100);
        if (b != 0)
            s = SampleLevel::clamp255(s + b * 255 / 100);
        if (options.linear)
            s = linearOf(s);
        curve[size_t(v)] = uchar(s);
    }
    return curve;
}

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    const int W = panel.width, H = panel.height;
    if (W <= 0 || H <= 0)
        return QByteArray();
    const int planes = panel.isRGB ? 3 : 1;
    QByteArray stream(panel.bytesPerImage(), '\0');
    if (image.isNull())
        return stream;

    // Kept for the next call, like the window's canvas.
    thread_local Canvas canvas;
    if (!canvas.hasShape(W, H, planes))
        canvas = Canvas(W, H, planes);

    const int quarters = quarterTurns(image, panel, options.rotation);
    uchar *lines[3] = {canvas.line(0, 0), planes > 1 ? canvas.line(1, 0) : nullptr,
                       planes > 1 ? canvas.line(2, 0) : nullptr};
    ImageEncoder::placeOnCanvas(image, panel, quarters, options.fit, lines, canvas.stride());

    if (options.changesTone()) {
        // Contain leaves black on the right or at the bottom, which is the
        // panel's, not the picture's.
        int pictureWidth = W, pictureHeight = H;
        if (options.fit == EncodeOptions::Fit::Contain) {
            QSize size = quarters % 2 ? image.size().transposed() : image.size();
            size.scale(W, H, Qt::KeepAspectRatio);
            pictureWidth = qBound(1, size.width(), W);
            pictureHeight = qBound(1, size.height(), H);
        }
        const std::array<uchar, 256> curve = toneCurve(options);
        for (int p = 0; p < planes; ++p) {
            for (int y = 0; y < pictureHeight; ++y) {
                uchar *row = canvas.line(p, y);
                for (int x = 0; x < pictureWidth; ++x)
                    row[x] = curve[row[x]];
            }
        }
    }

    dither(canvas, options.dither, options.serpentine && options.diffusesError());
    PanelStream::pack(canvas, stream.data());
    return stream;
}

} // namespace PanelEncoder
