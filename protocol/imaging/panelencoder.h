#ifndef PANELENCODER_H
#define PANELENCODER_H

#include "encodeoptions.h"
#include "modelinfo.h"

#include <QByteArray>
#include <QImage>

#include <array>

// The panel's upload stream with a choice of dithering, tone, turn and fit.
// Step for step the window's encoding where the options leave it alone: the
// same canvas, the same grey level on monochrome panels, the same arithmetic
// of error diffusion and the same packing. ImageEncoder::encode with options
// sends the default options to the window's own fast path instead.
//
// Each sample (the grey level on monochrome panels, each of red, green and
// blue on colour panels) is changed in this order before dithering, each
// result held to 0..255:
//   invert:        v' = 255 - v
//   contrast C:    C < 0:        v' = 128 + (v - 128) x (100 + C) / 100
//                  0 < C < 100:  v' = 128 + (v - 128) x 100 / (100 - C)
//                  C = 100:      v' = 255 when v >= 128, else 0
//   brightness B:  v' = v + B x 255 / 100
//   linear light:  v' = 255 x the sRGB value v / 255 turned into linear
//                  intensity, rounded; lit then means half intensity or more
// Divisions truncate toward zero.
namespace PanelEncoder {

QByteArray encode(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);

// What invert, contrast, brightness and linear light make of each sample value.
std::array<uchar, 256> toneCurve(const EncodeOptions &options);

} // namespace PanelEncoder

#endif // PANELENCODER_H
