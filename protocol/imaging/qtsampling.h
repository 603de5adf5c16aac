#ifndef QTSAMPLING_H
#define QTSAMPLING_H

#include "encodeoptions.h"
#include "turn.h"

class Canvas;
class QImage;

// The literal route: turn, fit, place and convert with Qt's own calls.
namespace QtSampling {

// Paints every canvas pixel. Cover cuts off equally on both sides.
void sample(const QImage &image, Turn turn, Canvas &canvas, EncodeOptions::Fit fit);

} // namespace QtSampling

#endif // QTSAMPLING_H
