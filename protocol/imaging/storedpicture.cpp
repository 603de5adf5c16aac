/*
 * Gives a stored picture's size and pixels with its orientation tag applied, and tells whether its
 * lines have Qt's usual length. Both size and pixels depend on the same quarter-turn flag, so they
 * agree on when width and height swap.
 */
#include "storedpicture.h"

#include <QTransform>

namespace {

bool turnsQuarter(QImageIOHandler::Transformations orientation)
{
    return orientation.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

QSize StoredPicture::uprightSize() const
{
    return turnsQuarter(orientation) ? image.size().transposed() : image.size();
}

QImage StoredPicture::upright() const
{
    if (image.isNull() || orientation == QImageIOHandler::TransformationNone)
        return image;
    // Qt's reader turns three quarters in one go, the rest as mirrors and
    // then a quarter turn clockwise.
    if (orientation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270), Qt::FastTransformation);
    QImage result = image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                   orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (turnsQuarter(orientation))
        result = result.transformed(QTransform().rotate(90), Qt::FastTransformation);
    return result;
}

bool StoredPicture::onQtLines() const
{
    // Lines are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded up to 4
    // words or 16 bytes. Widening the width first keeps the product from overflowing int.
    return image.bytesPerLine() == ((qsizetype(image.width()) * image.depth() + 31) >> 5) << 2;
}
