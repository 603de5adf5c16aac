#ifndef ERRORDIFFUSION_H
#define ERRORDIFFUSION_H

#include "encodeoptions.h"

class Canvas;

// Error diffusion with any kernel of the table, Atkinson's (the window's)
// among them: a sample is lit when it is 128 or more; its error
// (old value minus new) goes to each neighbour of the kernel as error x weight
// / divisor, truncated toward zero, and the neighbour is held to 0..255 right
// after each share arrives. Pixels are visited row by row from the top, each
// row from the left (or, serpentine, every other row from the right with the
// kernel mirrored).
namespace ErrorDiffusion {

// Settles every sample of the canvas with the method's kernel: afterwards it
// is lit when it is 128 or more. Ordered and threshold are no kernels and
// leave the canvas alone.
void run(Canvas &canvas, EncodeOptions::Dither method, bool serpentine);

} // namespace ErrorDiffusion

#endif // ERRORDIFFUSION_H
