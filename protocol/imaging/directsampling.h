#ifndef DIRECTSAMPLING_H
#define DIRECTSAMPLING_H

#include "turn.h"

class Canvas;
class QImage;

// The canvas sampled straight from the caller's pixels, the way Qt 5.15 turns,
// fits (Contain), places and converts them (see directsampling.cpp).
namespace DirectSampling {

// Turns and fits the picture onto the canvas; false, leaving the canvas
// as it was or partly painted, when the picture needs Qt's own calls.
bool sample(const QImage &image, Turn turn, Canvas &canvas);

} // namespace DirectSampling

#endif // DIRECTSAMPLING_H
