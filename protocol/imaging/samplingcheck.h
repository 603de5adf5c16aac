#ifndef SAMPLINGCHECK_H
#define SAMPLINGCHECK_H

#include "encodeoptions.h"
#include "storedpicture.h"
#include "turn.h"

class Canvas;

// The check at first use: whether the encoder's own sampling matches this
// Qt's calls, and the choice between the two that follows from it.
namespace SamplingCheck {

// True while the encoder samples itself, for every format it can (runs the
// checks not done yet).
bool samplesDirectly();
// The same for pictures of one format: runs that format's check if not done
// yet. False for a format that always takes Qt's calls.
bool samplesDirectly(QImage::Format format);
// Forgets the check; with forceMismatch the next check finds a difference.
void reset(bool forceMismatch);

// The canvas for the picture, its orientation tag applied and then the turn:
// the encoder's own sampling where the check found it to match Qt and it
// covers the picture and the fit, tag and turn as one map; Qt's calls
// otherwise, on the picture turned by its tag first.
void sampleCanvas(const StoredPicture &picture, Turn turn, EncodeOptions::Fit fit, Canvas &canvas);

} // namespace SamplingCheck

#endif // SAMPLINGCHECK_H
