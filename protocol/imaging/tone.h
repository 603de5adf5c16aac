#ifndef TONE_H
#define TONE_H

#include "encodeoptions.h"

#include <QSize>
#include <QtGlobal>

#include <array>

class Canvas;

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
namespace Tone {

// What invert, contrast, brightness and linear light make of each sample value.
std::array<uchar, 256> curve(const EncodeOptions &options);

// Puts the picture's part of the canvas through the curve. `turned` is the
// picture's size after its turn.
void apply(Canvas &canvas, const EncodeOptions &options, QSize turned);

} // namespace Tone

#endif // TONE_H
