#include "imageencoder.h"

#include <QImage>

QByteArray ImageEncoder::encode(const QImage &image, const ModelInfo &panel)
{
    Q_UNUSED(image);
    // Placeholder until the real encoder lands.
    return QByteArray(panel.bytesPerImage(), '\0');
}
