#ifndef REFERENCEENCODER_H
#define REFERENCEENCODER_H

#include "modelinfo.h"

#include <QByteArray>

class QImage;

// The upload stream made the slow, obvious way: every step of the conversion
// done with the Qt call it names and a plain loop over the pixels. The tests
// hold ImageEncoder to it byte for byte, and the benchmarks time against it.
namespace ReferenceEncoder {
QByteArray encode(const QImage &image, const ModelInfo &panel);

// The window's canvas for the panel, as RGB888: the picture turned to the
// panel's orientation, fitted, and placed at the top left. Null for a null
// picture.
QImage canvas(const QImage &image, const ModelInfo &panel);
}

#endif // REFERENCEENCODER_H
