#ifndef PANELENCODER_H
#define PANELENCODER_H

#include "encodeoptions.h"
#include "modelinfo.h"

#include <QByteArray>
#include <QImage>

#include <array>

// The panel's upload stream with a choice of dithering, tone, turn and fit:
// the canvas (turn, fit and sampling), the tone curve (tone.h), the dithering
// and the packing. Step for step the window's encoding where the options
// leave it alone: the same canvas, the same grey level on monochrome panels,
// the same arithmetic of error diffusion and the same packing.
// ImageEncoder::encode with options sends the default options to the
// window's own fast path instead.
namespace PanelEncoder {

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);

// What invert, contrast, brightness and linear light make of each sample
// value (Tone::curve).
std::array<uchar, 256> toneCurve(const EncodeOptions &options);

} // namespace PanelEncoder

#endif // PANELENCODER_H
