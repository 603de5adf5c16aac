/*
 * Paints two test pictures at whatever size the Scene gives, one in black, white and greys and one
 * in colour. Sizes and positions follow from the scene's width and height, with lower limits that
 * keep small pictures readable. Both pictures are painted back to front, so a later shape covers
 * an earlier one and the order of steps matters. The small helpers draw single motifs for the
 * first picture and may leave their pen, brush or font set in the painter, so the code after them
 * sets what it needs again.
 */
#include "pictures.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

// A star of alternating black and white sectors in a ringed disc.
void drawSiemensStar(QPainter &painter, const QPointF &centre, qreal radius, int sectors)
{
    // Without a pen the sectors get no outline, which would thicken the black ones at the expense
    // of the white.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::white);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(ink::black);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Angles are in sixteenths of a degree, as drawPie takes them. 16 sectors give 5760 / 32 =
    // 180, or 11.25 degrees; 12 give 240, or 15 degrees. The count must not be zero, and one that
    // does not divide 2880 leaves a wider white gap at the end.
    const int span = 360 * 16 / (2 * sectors);
    for (int i = 0; i < sectors; ++i)
        painter.drawPie(box, 2 * i * span, span);
    // The brush goes off first, or the ring would fill the disc and hide the star.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(hardPen(ink::black, 1));
    painter.drawEllipse(centre, radius, radius);
}

// Lines that run together from one edge of a box to a point on the other.
void drawWedge(QPainter &painter, const QRectF &box, bool pointRight, int lines)
{
    painter.setPen(hardPen(ink::black, 1));
    const QPointF point(pointRight ? box.right() : box.left(), box.center().y());
    const qreal baseX = pointRight ? box.left() : box.right();
    for (int i = 0; i < lines; ++i) {
        // Dividing by lines - 1 puts the first line on the top edge and the last on the bottom
        // one, so at least two lines are needed. Nine lines stand an eighth of the height apart.
        const qreal y = box.top() + box.height() * i / (lines - 1);
        painter.drawLine(QPointF(baseX, y), point);
    }
}

// Evenly spaced bars of the given width, vertical or horizontal, filling a box.
void drawGrating(QPainter &painter, const QRect &box, int lineWidth, bool vertical)
{
    painter.fillRect(box, ink::white);
    const int extent = vertical ? box.width() : box.height();
    // Only bars that fit whole are drawn and the remainder stays white: 30 pixels with 4 pixel
    // bars take offsets 0, 8, 16 and 24, as 24 + 4 still fits. The width must be positive, or the
    // offset never advances.
    for (int offset = 0; offset + lineWidth <= extent; offset += 2 * lineWidth) {
        if (vertical)
            painter.fillRect(QRect(box.left() + offset, box.top(), lineWidth, box.height()), ink::black);
        else
            painter.fillRect(QRect(box.left(), box.top() + offset, box.width(), lineWidth), ink::black);
    }
}

// Fills the band, then centres the text in it, asking fitFont for a size within maxWidth and 80
// percent of the band's height. The fill comes first because it would cover the text.
void drawBandText(QPainter &painter, const QRectF &band, const QString &text, const QColor &background,
                  const QColor &foreground, qreal maxWidth)
{
    painter.fillRect(band, background);
    painter.setFont(fitFont(Face::SansBold, text, maxWidth, int(band.height() * 0.8)));
    painter.setPen(foreground);
    painter.drawText(band, Qt::AlignCenter, text);
}

} // namespace

// Works from the outside in: field and grid, edge blocks, corner stars, wedges and ramps, then the
// circle over them. The examples below take a picture of 240 by 400, where cell is 20, border 5
// and radius 108.
void drawTestCard(QPainter &painter, const Scene &scene)
{
    const int w = scene.w;
    const int h = scene.h;
    const int cell = qMax(10, w / 12);
    const int line = w >= 240 ? 2 : 1;
    const int cx = w / 2;
    const int cy = h / 2;

    // Grey field with a white grid centred on the picture.
    painter.fillRect(scene.rect(), grey(128));
    // Starting at the remainder makes one line fall exactly on the centre: with cx 120 and cell 20
    // the lines start at 0 and the seventh is at 120.
    for (int x = cx % cell; x < w; x += cell)
        painter.fillRect(QRect(x - line / 2, 0, line, h), ink::white);
    for (int y = cy % cell; y < h; y += cell)
        painter.fillRect(QRect(0, y - line / 2, w, line), ink::white);

    // Black and white blocks round the edge, half a grid cell long.
    const int border = qMax(3, cell / 4);
    const int step = cell / 2;
    // The last block may run past the picture and is cut off there. The cell's minimum of 10 keeps
    // step at 5 or more, so the loop always advances.
    for (int x = 0, i = 0; x < w; x += step, ++i) {
        const QColor colour = (i % 2) ? ink::white : ink::black;
        painter.fillRect(QRect(x, 0, step, border), colour);
        painter.fillRect(QRect(x, h - border, step, border), colour);
    }
    for (int y = 0, i = 0; y < h; y += step, ++i) {
        const QColor colour = (i % 2) ? ink::white : ink::black;
        painter.fillRect(QRect(0, y, border, step), colour);
        painter.fillRect(QRect(w - border, y, border, step), colour);
    }

    // Siemens stars in the corners.
    const qreal starRadius = cell * 0.95;
    // Leaves two pixels between the star's disc and the edge blocks.
    const qreal starInset = border + starRadius + 2;
    for (const QPointF &centre : {QPointF(starInset, starInset), QPointF(w - starInset, starInset),
                                  QPointF(starInset, h - starInset), QPointF(w - starInset, h - starInset)})
        drawSiemensStar(painter, centre, starRadius, w >= 240 ? 16 : 12);

    const int radius = int(qMin(w * 0.45, h * 0.3));
    const QRect circleBox(cx - radius, cy - radius, 2 * radius, 2 * radius);

    // Resolution wedges above the circle, a grey ramp below it.
    const int freeTop = border + 3;
    const int freeHeight = cy - radius - freeTop - 5;
    // In a picture with less than 16 rows free between border and circle, both the wedges and the
    // ramps are left out.
    if (freeHeight >= 16) {
        // Two pixels clear of the left star, whose right edge is at starInset + starRadius: 26 +
        // 19 = 45, so left is 47.
        const int left = int(2 * starInset - border);
        const int right = w - left;
        const int boxHeight = qMin(freeHeight, int(cell * 2.2));
        const QRect top(left, freeTop + (freeHeight - boxHeight) / 2 + 1, right - left, boxHeight);
        painter.fillRect(top, ink::white);
        drawWedge(painter, QRectF(top.left() + 2, top.top() + 2, top.width() / 2 - 3, top.height() - 5), true, 9);
        drawWedge(painter, QRectF(top.center().x() + 2, top.top() + 2, top.width() / 2 - 3, top.height() - 5),
                  false, 9);
        painter.setPen(hardPen(ink::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(top.adjusted(0, 0, -1, -1));

        // Mirrors the top box about the picture's middle. A top box on rows 26 to 69 puts this one
        // at 400 - 69 - 1 = 330, ending at row 373, again 26 rows from the edge.
        const QRect bottom(left, h - top.bottom() - 1, right - left, boxHeight);
        QLinearGradient ramp(bottom.left(), 0, bottom.right(), 0);
        ramp.setColorAt(0, ink::black);
        ramp.setColorAt(1, ink::white);
        // The smooth ramp takes the upper half and the steps the lower. With an odd height the two
        // share one row, which the steps paint over, so no gap opens.
        painter.fillRect(bottom.adjusted(0, 0, 0, -bottom.height() / 2), ramp);
        const int steps = 8;
        const QRect stepped = bottom.adjusted(0, bottom.height() / 2, 0, 0);
        for (int i = 0; i < steps; ++i) {
            // Both edges come from the same formula, so neighbours meet without gaps and the
            // rounding is spread out: 146 pixels make steps of 18 or 19.
            const int x0 = stepped.left() + stepped.width() * i / steps;
            const int x1 = stepped.left() + stepped.width() * (i + 1) / steps;
            painter.fillRect(QRect(x0, stepped.top(), x1 - x0, stepped.height()), grey(255 * i / (steps - 1)));
        }
        painter.setPen(hardPen(ink::black, 1));
        painter.drawRect(bottom.adjusted(0, 0, -1, -1));
    }

    // The circle and its bands.
    QPainterPath circle;
    circle.addEllipse(circleBox);
    // The bands below are plain rectangles as wide as the circle; the clip gives them its round
    // outline until restore() lifts it.
    painter.save();
    painter.setClipPath(circle);
    const auto band = [&](qreal from, qreal to) {
        // Each edge is rounded by itself, so bands that share a fraction share an edge. With a
        // height of 216, 0.14 becomes row 30, where one band ends and the next begins.
        const int y0 = circleBox.top() + qRound(circleBox.height() * from);
        const int y1 = circleBox.top() + qRound(circleBox.height() * to);
        return QRect(circleBox.left(), y0, circleBox.width(), y1 - y0);
    };
    const QRect castle = band(0, 0.14);
    for (int i = 0; i < 8; ++i) {
        const int x0 = castle.left() + castle.width() * i / 8;
        const int x1 = castle.left() + castle.width() * (i + 1) / 8;
        painter.fillRect(QRect(x0, castle.top(), x1 - x0, castle.height()), (i % 2) ? ink::white : ink::black);
    }
    // This band's upper edge lies 0.72 radius above the centre, where the circle is about 1.39
    // radius wide, so a limit of 1.3 keeps the text clear of the clip. The size text further down
    // mirrors this.
    drawBandText(painter, band(0.14, 0.26), QStringLiteral("ORVA Pelta"), ink::black, ink::white, radius * 1.3);

    const QRect steps = band(0.26, 0.40);
    for (int i = 0; i < 6; ++i) {
        const int x0 = steps.left() + steps.width() * i / 6;
        const int x1 = steps.left() + steps.width() * (i + 1) / 6;
        painter.fillRect(QRect(x0, steps.top(), x1 - x0, steps.height()), grey(255 * i / 5));
    }

    // Vertical line pairs of four widths either side of a centre cross.
    const QRect middle = band(0.40, 0.60);
    painter.fillRect(middle, ink::white);
    const int square = middle.height();
    const int gratingWidth = (middle.width() - square) / 2;
    // The left side takes 4 and 3, the right side 2 and 1, so the bars get finer from left to
    // right. The horizontal gratings use the same order.
    const int widths[] = {4, 3, 2, 1};
    for (int i = 0; i < 2; ++i) {
        drawGrating(painter, QRect(middle.left() + i * gratingWidth / 2, middle.top(), gratingWidth / 2 - 1, square),
                    widths[i], true);
        drawGrating(painter, QRect(cx + square / 2 + i * gratingWidth / 2 + 1, middle.top(), gratingWidth / 2 - 1,
                                   square),
                    widths[i + 2], true);
    }
    painter.setPen(hardPen(ink::black, 1));
    painter.drawLine(cx - square / 2, cy, cx + square / 2, cy);
    painter.drawLine(cx, middle.top(), cx, middle.bottom());
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(cx, cy), square / 4.0, square / 4.0);

    // Horizontal line pairs.
    const QRect lower = band(0.60, 0.74);
    for (int i = 0; i < 4; ++i) {
        const int x0 = lower.left() + lower.width() * i / 4;
        const int x1 = lower.left() + lower.width() * (i + 1) / 4;
        drawGrating(painter, QRect(x0, lower.top(), x1 - x0, lower.height()), widths[i], false);
    }

    drawBandText(painter, band(0.74, 0.86), QStringLiteral("%1 \u00d7 %2").arg(w).arg(h), ink::black, ink::white,
                 radius * 1.2);

    const QRect split = band(0.86, 1.0);
    painter.fillRect(QRect(split.left(), split.top(), split.width() / 2, split.height()), ink::white);
    // The circle's width is twice the radius, so the white half ends exactly at cx, where the
    // black one starts.
    painter.fillRect(QRect(cx, split.top(), split.width() - split.width() / 2, split.height()), ink::black);
    // The rings below straddle or lie outside the circle's edge, so the clip must be gone before
    // they are drawn.
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(hardPen(ink::white, line));
    painter.drawEllipse(circleBox);
    painter.setPen(hardPen(ink::black, 1));
    painter.drawEllipse(circleBox.adjusted(-line, -line, line, line));
}

// Stacks full-width strips from the top down, then shares what is left between the wheel and the
// text.
void drawColourTestCard(QPainter &painter, const Scene &scene)
{
    const int w = scene.w;
    const int h = scene.h;
    painter.fillRect(scene.rect(), ink::white);

    // The eight colours as bars, brightest first, with their colour codes.
    const QColor bars[] = {ink::white, ink::yellow, ink::cyan, ink::green, ink::magenta, ink::red, ink::blue, ink::black};
    // Must stay in step with bars. Each code is a sum of red 1, green 2 and blue 4, so yellow is 3
    // and white 7.
    const int codes[] = {7, 3, 6, 2, 5, 1, 4, 0};
    const int barHeight = int(h * 0.40);
    const int reverseHeight = qMax(8, int(h * 0.055));
    const QFont codeFont = makeFont(Face::SansBold, qMax(9, w / 20));
    painter.setFont(codeFont);
    for (int i = 0; i < 8; ++i) {
        const int x0 = w * i / 8;
        const int x1 = w * (i + 1) / 8;
        painter.fillRect(QRect(x0, 0, x1 - x0, barHeight), bars[i]);
        // The strip below repeats the bars in reverse, which puts black under white and blue under
        // yellow.
        painter.fillRect(QRect(x0, barHeight, x1 - x0, reverseHeight), bars[7 - i]);
        painter.setPen(i < 4 ? ink::black : ink::white);
        painter.drawText(QRect(x0, barHeight - codeFont.pixelSize() * 2, x1 - x0, codeFont.pixelSize() * 2),
                         Qt::AlignCenter, QString::number(codes[i]));
    }
    painter.setPen(hardPen(ink::black, 1));
    painter.drawLine(0, barHeight - 1, w, barHeight - 1);

    // Ramps from black to red, green, blue and white, then a hue sweep.
    int y = barHeight + reverseHeight;
    const int rampHeight = qMax(6, int(h * 0.045));
    for (const QColor &full : {ink::red, ink::green, ink::blue, ink::white}) {
        QLinearGradient ramp(0, 0, w, 0);
        ramp.setColorAt(0, ink::black);
        ramp.setColorAt(1, full);
        painter.fillRect(QRect(0, y, w, rampHeight), ramp);
        y += rampHeight;
    }
    QLinearGradient hue(0, 0, w, 0);
    const QColor hues[] = {ink::red, ink::yellow, ink::green, ink::cyan, ink::blue, ink::magenta, ink::red};
    // Red stands at both ends to close the hue circle. The division must be by 6.0, as whole
    // numbers would put every stop but the last at 0.
    for (int i = 0; i < 7; ++i)
        hue.setColorAt(i / 6.0, hues[i]);
    painter.fillRect(QRect(0, y, w, rampHeight * 2), hue);
    y += rampHeight * 2;
    painter.fillRect(QRect(0, y, w, 1), ink::black);
    y += 1;

    // A colour wheel with a white hub, and the card's name.
    const int rest = h - y;
    // A tall remainder puts the text under the wheel; otherwise the wheel sits in a square at the
    // left and the text beside it.
    const bool stacked = rest > w * 0.5;
    const qreal wheelRadius = stacked ? qMin(w * 0.3, rest * 0.3) : rest * 0.38;
    const QPointF wheelCentre = stacked ? QPointF(w / 2.0, y + rest * 0.38) : QPointF(rest * 0.5, y + rest * 0.5);
    const QRectF wheelBox(wheelCentre.x() - wheelRadius, wheelCentre.y() - wheelRadius, 2 * wheelRadius,
                          2 * wheelRadius);
    const QColor sectors[] = {ink::red, ink::yellow, ink::green, ink::cyan, ink::blue, ink::magenta};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(sectors[i]);
        // Angles run counter-clockwise from three o'clock, so red spans 60 to 120 degrees, centred
        // at the top, and subtracting 60 each time goes on clockwise: yellow spans 0 to 60.
        painter.drawPie(wheelBox, (90 - 30 - 60 * i) * 16, 60 * 16);
    }
    painter.setBrush(ink::white);
    painter.drawEllipse(wheelCentre, wheelRadius * 0.35, wheelRadius * 0.35);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(hardPen(ink::black, 1));
    painter.drawEllipse(wheelBox);
    painter.drawEllipse(wheelCentre, wheelRadius * 0.35, wheelRadius * 0.35);

    const QRectF label = stacked ? QRectF(0, wheelBox.bottom() + 4, w, h - wheelBox.bottom() - 4)
                                 : QRectF(rest, y, w - rest, rest);
    const QString title = QStringLiteral("ORVA Pelta");
    const QString detail = QStringLiteral("%1 \u00d7 %2  RGB").arg(w).arg(h);
    const QFont titleFont = fitFont(Face::SansBold, title, label.width() * 0.85, qMax(10, int(w / 11)));
    // Two thirds of the size the title actually got, so the detail line shrinks along with it.
    const QFont detailFont = fitFont(Face::Sans, detail, label.width() * 0.85, titleFont.pixelSize() * 2 / 3);
    painter.setFont(titleFont);
    painter.setPen(ink::blue);
    // The title sits at the bottom of the upper half and the detail at the top of the lower, so
    // they meet two pixels below the label's middle whatever their sizes.
    painter.drawText(label.adjusted(0, 0, 0, -label.height() / 2 + 2), Qt::AlignHCenter | Qt::AlignBottom, title);
    painter.setFont(detailFont);
    painter.setPen(ink::black);
    painter.drawText(label.adjusted(0, label.height() / 2 + 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, detail);
}
