#ifndef ICON_H
#define ICON_H

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QPainterPath>

// The controller's icon: the maker's mark in black, with a white halo that
// keeps it visible on dark title bars and a white vein, on a transparent
// square. The same shapes give the window's icon, the theme's PNG sizes and
// the scalable SVG.
struct IconShape
{
    QPainterPath mark;
    qreal haloWidth = 0; // round joins and caps
    QLineF vein;
    qreal veinWidth = 0; // flat caps
};

// The shapes on a size x size square.
IconShape iconShape(int size);

// Drawn at its own size with hard edges: every pixel opaque black, opaque
// white or fully transparent, so small sizes stay crisp. The smallest sizes
// leave out the vein and outline the mark with whole pixels.
QImage renderIcon(int size);

// The shapes as an SVG document with a size x size view box.
QByteArray iconSvg(int size);

#endif // ICON_H
