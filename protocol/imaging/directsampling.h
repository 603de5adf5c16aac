#ifndef DIRECTSAMPLING_H
#define DIRECTSAMPLING_H

#include "sourcemap.h"

class Canvas;
class QImage;

// The canvas sampled straight from the caller's pixels, the way Qt 5.15 and
// Qt 6 turn, fit (Contain), place and convert them (see directsampling.cpp).
namespace DirectSampling {

// Turns (and mirrors) the picture as the map says and fits it onto the
// canvas; false, leaving the canvas as it was or partly painted, when the
// picture needs Qt's own calls. A map that is more than the encoder's turn
// takes a picture on Qt's own lines (StoredPicture::onQtLines).
bool sample(const QImage &image, SourceMap map, Canvas &canvas);

} // namespace DirectSampling

#endif // DIRECTSAMPLING_H
