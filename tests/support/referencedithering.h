#ifndef REFERENCEDITHERING_H
#define REFERENCEDITHERING_H

#include "encodeoptions.h"
#include "modelinfo.h"

#include <QByteArray>

class QImage;

// The upload stream for any dithering method, made the plain way: the
// window's canvas by the Qt calls that it names, the grey level, then pixel by
// pixel and channel by channel the method's rule: error diffusion with a
// table of kernels (weights and divisor), the 8 x 8 Bayer matrix, or the
// threshold. Only the method, serpentine and linear light of the options are
// used; turn and fit are the window's.
namespace ReferenceDithering {
QByteArray encode(const QImage &image, const ModelInfo &panel, EncodeOptions::Dither method, bool serpentine,
                  bool linear);
}

#endif // REFERENCEDITHERING_H
