#ifndef PANELENCODER_H
#define PANELENCODER_H

#include "encodeoptions.h"
#include "modelinfo.h"

#include <QByteArray>
#include <QImage>

#include <array>

// The panel's upload stream with a choice of dithering, tone, turn and fit,
// in steps: the canvas (the turn, then the fit sampled onto it), the tone
// curve (tone.h), the dithering and the packing. The window's own encoding is
// this one with the default options.
namespace PanelEncoder {

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);

// What invert, contrast, brightness and linear light make of each sample
// value (Tone::curve).
std::array<uchar, 256> toneCurve(const EncodeOptions &options);

} // namespace PanelEncoder

#endif // PANELENCODER_H
