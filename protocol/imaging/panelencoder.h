#ifndef PANELENCODER_H
#define PANELENCODER_H

#include "encodeoptions.h"
#include "modelinfo.h"
#include "storedpicture.h"

#include <QByteArray>

#include <array>

// The panel's upload stream with a choice of dithering, tone, turn and fit,
// in steps: the canvas (the picture's orientation tag and the turn, then the
// fit sampled onto it), the tone
// curve (tone.h), the dithering and the packing. The window's own encoding is
// this one with the default options.
namespace PanelEncoder {

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);
// A picture as stored, its orientation tag applied in the same turn.
QByteArray encode(const StoredPicture &picture, const ModelInfo &panel, const EncodeOptions &options);

// What invert, contrast, brightness and linear light make of each sample
// value (Tone::curve).
std::array<uchar, 256> toneCurve(const EncodeOptions &options);

} // namespace PanelEncoder

#endif // PANELENCODER_H
