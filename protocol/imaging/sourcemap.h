#ifndef SOURCEMAP_H
#define SOURCEMAP_H

#include "turn.h"

#include <QImageIOHandler>
#include <QSize>

// Where a pixel of a picture turned or mirrored by right angles lies in the
// picture as stored. Pixel (x, y) of the result is read at (x, y), or at
// (y, x) when transposed; then the first coordinate counts from the stored
// picture's right edge when mirrorX, the second from its bottom when mirrorY.
// These eight maps are all there are: a photo's orientation tag followed by
// the encoder's turn is one of them, so the pixels are moved only once.
struct SourceMap
{
    bool transposed = false;
    bool mirrorX = false;
    bool mirrorY = false;

    // The turn clockwise by quarters.
    static SourceMap forTurn(Turn turn);
    // What QImageReader's automatic transform does for an orientation tag:
    // the mirrors, then a quarter turn clockwise.
    static SourceMap forOrientation(QImageIOHandler::Transformations orientation);

    // This map applied to the result of `first`, as one map.
    SourceMap after(const SourceMap &first) const;

    bool isIdentity() const { return !transposed && !mirrorX && !mirrorY; }
    // The result's size for a stored picture of the given size.
    QSize resultSize(QSize stored) const { return transposed ? stored.transposed() : stored; }

    bool operator==(const SourceMap &other) const
    {
        return transposed == other.transposed && mirrorX == other.mirrorX && mirrorY == other.mirrorY;
    }
};

#endif // SOURCEMAP_H
