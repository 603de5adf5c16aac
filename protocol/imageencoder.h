#ifndef IMAGEENCODER_H
#define IMAGEENCODER_H

#include "modelinfo.h"

#include <QByteArray>

class QImage;

// Turns any picture into a panel's native pixel stream: turned to the panel's
// orientation, fitted with its aspect ratio kept, placed top left on black,
// reduced to 1 or 3 bits per pixel by Atkinson error diffusion and packed line
// by line. Only width, height, isRGB and isRotated180 of the panel are read.
class ImageEncoder
{
public:
    static QByteArray encode(const QImage &image, const ModelInfo &panel);
};

#endif // IMAGEENCODER_H
