/*
 * Gives the pictures their fonts, pens and logo shapes, and turns finished images into pixels that
 * are fully on or off. Fonts, pens and render hints are set up for hard edges, so that little is
 * left for the final pass to break up. The logo is described once on a 100 x 100 grid and scaled
 * into the box asked for. finishPanelImage and finishIcon rewrite the whole image and belong after
 * the last drawing step.
 */
#include "drawing.h"

#include <QFontMetricsF>
#include <QtMath>

QFont makeFont(Face face, int pixelSize)
{
    QString family = QStringLiteral("DejaVu Sans");
    bool bold = false;
    bool italic = false;
    switch (face) {
    case Face::Sans: break;
    case Face::SansBold: bold = true; break;
    case Face::Condensed: family = QStringLiteral("DejaVu Sans Condensed"); break;
    case Face::CondensedBold: family = QStringLiteral("DejaVu Sans Condensed"); bold = true; break;
    case Face::Mono: family = QStringLiteral("DejaVu Sans Mono"); break;
    case Face::MonoBold: family = QStringLiteral("DejaVu Sans Mono"); bold = true; break;
    case Face::Serif: family = QStringLiteral("DejaVu Serif"); break;
    case Face::SerifItalic: family = QStringLiteral("DejaVu Serif"); italic = true; break;
    }
    QFont font(family);
    // Callers cut scaled sizes to int, which can give 0, and a pixel size must be positive.
    font.setPixelSize(qMax(1, pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    // Smoothed glyph edges would be grey, and dithering would turn them into specks.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

// Tries sizes downwards and returns the first that fits. Size 6 is the floor and is not measured,
// so a long text can still be wider than maxWidth.
QFont fitFont(Face face, const QString &text, qreal maxWidth, int maxSize)
{
    for (int size = maxSize; size > 6; --size) {
        const QFont font = makeFont(face, size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= maxWidth)
            return font;
    }
    return makeFont(face, 6);
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

QPen hardPen(const QColor &colour, qreal width, Qt::PenStyle style)
{
    // Flat caps end a line exactly at its end point, and mitred joins keep corners sharp.
    return QPen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
}

void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text)
{
    // Far larger than the text, so that only the centre matters and ordinary labels are not
    // wrapped.
    const QRectF box(centre.x() - 1000, centre.y() - 500, 2000, 1000);
    painter.drawText(box, Qt::AlignCenter, text);
}

namespace {

// The mark on a 100 x 100 grid: a crescent (a disc less a higher disc) whose
// horns point up, and a pointed petal standing in its hollow.
QPainterPath unitCrescent()
{
    QPainterPath outer;
    outer.addEllipse(QPointF(50, 58), 41, 41);
    QPainterPath inner;
    // The removed disc reaches down to y = 65 and the outer one to 99, so the crescent is 34 thick
    // at the bottom.
    inner.addEllipse(QPointF(50, 29), 36, 36);
    return outer.subtracted(inner);
}

QPainterPath unitPetal()
{
    // Two mirrored curves between the points at y = 2 and y = 62; the lower one ends 3 above the
    // crescent.
    QPainterPath petal;
    petal.moveTo(50, 2);
    petal.cubicTo(68, 20, 68, 46, 50, 62);
    petal.cubicTo(32, 46, 32, 20, 50, 2);
    return petal;
}

QTransform unitToBox(const QRectF &box)
{
    // The shorter side sets the scale, so the mark keeps its proportions and is centred: in a box
    // of 200 x 100 it starts 50 from the left.
    const qreal side = qMin(box.width(), box.height());
    const QPointF origin(box.center().x() - side / 2, box.center().y() - side / 2);
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.scale(side / 100.0, side / 100.0);
    return transform;
}

} // namespace

QPainterPath logoCrescent(const QRectF &box)
{
    return unitToBox(box).map(unitCrescent());
}

QPainterPath logoPetal(const QRectF &box)
{
    return unitToBox(box).map(unitPetal());
}

QPainterPath logoMark(const QRectF &box)
{
    QPainterPath mark = logoCrescent(box);
    // The petal lies wholly inside the disc cut from the crescent, so the shapes do not overlap
    // and both fill completely.
    mark.addPath(logoPetal(box));
    return mark;
}

QLineF logoVein(const QRectF &box)
{
    return unitToBox(box).map(QLineF(50, 16, 50, 54));
}

namespace {

int bayer8(int x, int y)
{
    // Bit-reversed interleave of x ^ y and y: the classic recursive matrix.
    const int a = (x ^ y) & 7;
    const int b = y & 7;
    int value = 0;
    // The lowest bits end up highest, which gives neighbours distant values: (0,0) is 0, (1,0) is
    // 32, (1,1) is 16 and (0,1) is 48.
    for (int bit = 0; bit < 3; ++bit) {
        value = (value << 1) | ((a >> bit) & 1);
        value = (value << 1) | ((b >> bit) & 1);
    }
    return value; // 0..63
}

int dither(int level, int x, int y)
{
    // Level 0 is never above the threshold and 255 always is, so pure black and white stay clean.
    // Level 128 lights values 0 to 31, half of the pixels, as a checkerboard.
    const int threshold = 4 * bayer8(x, y) + 2; // 2..254
    return level > threshold ? 255 : 0;
}

} // namespace

void finishPanelImage(QImage &image, bool colour)
{
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (colour) {
                // One threshold for all three channels, so a grey pixel becomes black or white and
                // not coloured.
                line[x] = qRgb(dither(qRed(pixel), x, y), dither(qGreen(pixel), x, y),
                               dither(qBlue(pixel), x, y));
            } else {
                // The weights add up to 100, so white stays at 255. Pure red gives 76, which
                // lights 19 of 64 pixels.
                const int level = (30 * qRed(pixel) + 59 * qGreen(pixel) + 11 * qBlue(pixel)) / 100;
                const int v = dither(level, x, y);
                line[x] = qRgb(v, v, v);
            }
        }
    }
}

void finishIcon(QImage &image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // No dithering here: a pixel is either fully clear or opaque black or white, each
            // split at 128.
            if (qAlpha(pixel) < 128) {
                line[x] = qRgba(0, 0, 0, 0);
            } else {
                const int v = qGray(pixel) >= 128 ? 255 : 0;
                line[x] = qRgba(v, v, v, 255);
            }
        }
    }
}
