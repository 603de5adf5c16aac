#include "sourcemap.h"

SourceMap SourceMap::forTurn(Turn turn)
{
    // Clockwise: a quarter reads (x, y) at (y, h - 1 - x), half a turn at
    // (w - 1 - x, h - 1 - y), three quarters at (w - 1 - y, x).
    switch (turn) {
    case Turn::None: return SourceMap();
    case Turn::Quarter: return SourceMap{true, false, true};
    case Turn::Half: return SourceMap{false, true, true};
    case Turn::ThreeQuarters: return SourceMap{true, true, false};
    }
    return SourceMap();
}

SourceMap SourceMap::forOrientation(QImageIOHandler::Transformations orientation)
{
    const SourceMap mirrors{false, orientation.testFlag(QImageIOHandler::TransformationMirror),
                            orientation.testFlag(QImageIOHandler::TransformationFlip)};
    if (!orientation.testFlag(QImageIOHandler::TransformationRotate90))
        return mirrors;
    return forTurn(Turn::Quarter).after(mirrors);
}

SourceMap SourceMap::after(const SourceMap &first) const
{
    // This map takes (x, y) to a point of first's result, which first takes
    // on to the stored picture. When first transposes, this map's mirrors
    // land on the other axis; mirrors of one axis cancel out.
    SourceMap both;
    both.transposed = transposed != first.transposed;
    both.mirrorX = (first.transposed ? mirrorY : mirrorX) != first.mirrorX;
    both.mirrorY = (first.transposed ? mirrorX : mirrorY) != first.mirrorY;
    return both;
}
