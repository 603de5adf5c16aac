/*
 * Derives the icon's outline, halo and vein from one set of proportions, then turns them into
 * pixels or SVG text. iconShape computes the geometry for a given size, and both renderIcon and
 * iconSvg start from it, so the two outputs share their shapes. The white halo goes down first,
 * the black mark over it and the white vein last, since each layer covers part of the one below.
 * Only the pixel route treats small sizes separately; the SVG carries the halo stroke and the vein
 * whatever the size.
 */
#include "icon.h"

#include "drawing.h"

IconShape iconShape(int size)
{
    // The halo is stroked along the outline, so half its width lies outside the mark: at size 100
    // the margin is 6 and the halo reaches 3.5 beyond the box. More than twice the margin would be
    // cut off at the picture's edge.
    const qreal margin = size * 0.06;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    IconShape shape;
    shape.mark = logoMark(box);
    shape.haloWidth = size * 0.07;
    shape.vein = logoVein(box);
    shape.veinWidth = size * 0.04;
    return shape;
}

namespace {

// Below this size a halo stroke fills the gaps between the mark's parts and the
// vein cannot sit in the middle of the petal: the halo is the ring of pixels
// next to the mark's pixels instead, and the vein is left out.
constexpr int SmallSize = 32;

void addPixelHalo(QImage &image)
{
    // Neighbours are read from an untouched copy. Testing the image being written would take fresh
    // halo pixels for mark pixels and spread the white on to the right and downwards.
    const QImage mark = image.copy();
    const auto opaque = [&mark](int x, int y) {
        return x >= 0 && y >= 0 && x < mark.width() && y < mark.height() && qAlpha(mark.pixel(x, y)) != 0;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (opaque(x, y))
                continue;
            const bool next = opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1);
            if (next)
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
}

} // namespace

QImage renderIcon(int size)
{
    const IconShape shape = iconShape(size);
    const bool small = size < SmallSize;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read and changed below.
        QPainter painter(&image);
        prepare(painter);
        if (!small) {
            painter.setPen(QPen(Qt::white, shape.haloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::white);
            painter.drawPath(shape.mark);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(shape.mark);
        if (!small) {
            painter.setPen(hardPen(Qt::white, shape.veinWidth));
            painter.drawLine(shape.vein);
        }
    }
    if (small)
        addPixelHalo(image);
    finishIcon(image);
    return image;
}

namespace {

// Short decimal numbers: three places, no trailing zeros.
QByteArray number(qreal value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    // Three places guarantee a decimal point to stop at, so 100.000 becomes 100 and not 1; -0.0004
    // is written as -0.000 and ends as 0.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (text == "-0")
        text = "0";
    return text;
}

QByteArray point(qreal x, qreal y)
{
    return number(x) + ' ' + number(y);
}

// SVG path data; a subpath that ends where it started is closed, so that the
// halo's stroke joins there instead of ending in caps.
QByteArray pathData(const QPainterPath &path)
{
    QByteArray data;
    QPointF start;
    QPointF last;
    auto closeIfBack = [&] {
        // qFuzzyCompare is relative and useless near zero, hence the 1 added to both sides.
        if (!data.isEmpty() && qFuzzyCompare(last.x() + 1, start.x() + 1)
            && qFuzzyCompare(last.y() + 1, start.y() + 1))
            data += 'Z';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            closeIfBack();
            data += 'M' + point(element.x, element.y);
            start = last = QPointF(element.x, element.y);
            break;
        case QPainterPath::LineToElement:
            data += 'L' + point(element.x, element.y);
            last = QPointF(element.x, element.y);
            break;
        case QPainterPath::CurveToElement: {
            // A cubic curve takes three elements: two control points and the end. The extra step
            // of 2 skips the pair read here.
            const QPainterPath::Element second = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += 'C' + point(element.x, element.y) + ' ' + point(second.x, second.y) + ' '
                    + point(end.x, end.y);
            last = QPointF(end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break; // read with its curve
        }
    }
    closeIfBack();
    return data;
}

} // namespace

QByteArray iconSvg(int size)
{
    const IconShape shape = iconShape(size);
    const QByteArray side = QByteArray::number(size);
    const QByteArray mark = pathData(shape.mark);
    const QByteArray fillRule = shape.mark.fillRule() == Qt::OddEvenFill ? "evenodd" : "nonzero";
    QByteArray svg("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side
           + "\" viewBox=\"0 0 " + side + ' ' + side + "\">\n";
    svg += "  <path fill=\"#ffffff\" fill-rule=\"" + fillRule + "\" stroke=\"#ffffff\" stroke-width=\""
           + number(shape.haloWidth) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\""
           + mark + "\"/>\n";
    svg += "  <path fill=\"#000000\" fill-rule=\"" + fillRule + "\" d=\"" + mark + "\"/>\n";
    svg += "  <path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" + number(shape.veinWidth)
           + "\" stroke-linecap=\"butt\" d=\"M" + point(shape.vein.x1(), shape.vein.y1()) + 'L'
           + point(shape.vein.x2(), shape.vein.y2()) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}
