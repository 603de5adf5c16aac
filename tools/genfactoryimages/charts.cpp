/*
 * Paints two pictures that fill the scene: a chart page with monthly bars above a day's
 * temperature lines, and a graph page with three functions and a legend. Both clear the scene to
 * white, draw a title bar and then place their plots through Axes, which turns data values into
 * pixels. Later shapes cover earlier ones, so grids come first, then curves, then markers. The
 * helpers leave pen, font or brush changed on the painter, so the callers set what they need
 * before the next shape.
 */
#include "pictures.h"

#include <QFontMetricsF>
#include <QtMath>

#include <functional>

namespace {

// Maps data values into a plot rectangle.
struct Axes
{
    // Pixels, while the limits below are in data units. Each minimum must differ from its maximum,
    // or at() divides by zero.
    QRectF plot;
    qreal xMin, xMax, yMin, yMax;

    // Scales linearly and flips y, since the painter's y grows downwards: with limits 0 to 100,
    // the value 50 lands halfway up and 100 on the top edge. Nothing is clamped, so a value beyond
    // the limits lands outside the plot.
    QPointF at(qreal x, qreal y) const
    {
        return QPointF(plot.left() + (x - xMin) / (xMax - xMin) * plot.width(),
                       plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height());
    }
};

// Frame, dotted horizontal grid lines and value labels on the left.
void drawValueAxis(QPainter &painter, const Axes &axes, qreal step, const QFont &font, const QString &suffix = {})
{
    painter.setFont(font);
    // The small allowance keeps the top line when repeated adding overshoots yMax by a rounding
    // error. Limits 0 to 100 with step 20 give six labels; the step must be positive or the loop
    // never ends.
    for (qreal v = axes.yMin; v <= axes.yMax + 1e-9; v += step) {
        const QPointF p = axes.at(axes.xMin, v);
        painter.setPen(hardPen(ink::black, 1, Qt::DotLine));
        // No dotted line at the minimum, where the solid base line goes.
        if (v > axes.yMin)
            painter.drawLine(p, axes.at(axes.xMax, v));
        painter.setPen(hardPen(ink::black, 1));
        painter.drawLine(p, p - QPointF(4, 0));
        // The label box runs from the painter's left edge to 6 pixels before the plot, clear of
        // the 4 pixel tick. The caller must leave enough room left of the plot for the text.
        painter.drawText(QRectF(0, p.y() - 10, p.x() - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v) + suffix);
    }
    // Drawn last, so the solid lines lie over the ends of the grid lines.
    painter.setPen(hardPen(ink::black, 2));
    painter.drawLine(axes.plot.bottomLeft(), axes.plot.topLeft());
    painter.drawLine(axes.plot.bottomLeft(), axes.plot.bottomRight());
}

// Centres the shape on the point; the fill hides whatever line already runs through it, so markers
// are drawn after their line.
void drawMarker(QPainter &painter, const QPointF &at, qreal size, bool square, const QColor &outline,
                const QColor &fill)
{
    painter.setPen(hardPen(outline, 1));
    painter.setBrush(fill);
    const QRectF box(at.x() - size / 2, at.y() - size / 2, size, size);
    if (square)
        painter.drawRect(box);
    else
        painter.drawEllipse(box);
}

// Value i is placed at xStart + i * xStep: with 0 and 1, as the temperature lines use it, the
// index is the hour.
void drawPolyline(QPainter &painter, const Axes &axes, const QVector<qreal> &values, qreal xStart, qreal xStep,
                  const QPen &pen)
{
    QPolygonF line;
    for (int i = 0; i < values.size(); ++i)
        line << axes.at(xStart + i * xStep, values[i]);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

void drawTitle(QPainter &painter, const Scene &scene, const QRectF &bar, const QString &title, const QString &note)
{
    painter.fillRect(bar, pick(scene, ink::blue, ink::black));
    painter.setPen(ink::white);
    // The title may take 60% of the bar's width, which leaves the rest for the note on the right.
    // Its size starts at 55% of the bar's height and shrinks until it fits: a bar 30 high starts
    // at 16 pixels.
    painter.setFont(fitFont(Face::SansBold, title, bar.width() * 0.6, int(bar.height() * 0.55)));
    painter.drawText(bar.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(makeFont(Face::Sans, int(bar.height() * 0.36)));
    painter.drawText(bar.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, note);
}

} // namespace

void drawChart(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const qreal u = scene.u();
    const QFont small = makeFont(Face::Sans, int(10 * u));
    const QFont label = makeFont(Face::SansBold, int(11 * u));
    painter.fillRect(scene.rect(), ink::white);
    drawTitle(painter, scene, QRectF(0, 0, w, 30 * u), QStringLiteral("Monthly output"), QStringLiteral("2024"));

    // Bars: output per month, with the target as a line.
    const QVector<qreal> output = {42, 48, 61, 58, 72, 80, 77, 66, 84, 91, 73, 55};
    // Both lists need twelve values, as the loops below index them by month.
    const QVector<qreal> target = {50, 52, 55, 60, 65, 70, 72, 72, 75, 78, 70, 60};
    const QString months = QStringLiteral("JFMAMJJASOND");
    // Twelve units across, so month i owns the stretch from i to i + 1.
    Axes bars{QRectF(34 * u, h * 0.17, w - 44 * u, h * 0.3), 0, 12, 0, 100};
    painter.setFont(label);
    painter.setPen(ink::black);
    painter.drawText(QRectF(8 * u, 34 * u, w, 16 * u), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Units \u00d7 1000"));
    drawValueAxis(painter, bars, 20, small);
    const qreal slot = bars.plot.width() / 12;
    for (int i = 0; i < 12; ++i) {
        // A gap of 18% of the slot on both sides leaves the bar 64% of it. The bar stops a pixel
        // above the plot's bottom edge.
        const QRectF bar(QPointF(bars.at(i, output[i]).x() + slot * 0.18, bars.at(i, output[i]).y()),
                         QPointF(bars.at(i + 1, 0).x() - slot * 0.18, bars.plot.bottom() - 1));
        painter.setPen(hardPen(ink::black, 1));
        painter.setBrush(pick(scene, ink::cyan, grey(128)));
        painter.drawRect(bar);
        painter.setFont(small);
        painter.drawText(QRectF(bars.at(i, 0).x(), bars.plot.bottom() + 2, slot, 14 * u), Qt::AlignCenter,
                         months.mid(i, 1));
    }
    // The target points sit at i + 0.5, the middle of the month's slot, and so above the centre of
    // its bar.
    QPolygonF targetLine;
    for (int i = 0; i < 12; ++i)
        targetLine << bars.at(i + 0.5, target[i]);
    painter.setPen(hardPen(pick(scene, ink::red, ink::black), 2 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(targetLine);
    for (const QPointF &p : targetLine)
        drawMarker(painter, p, 6 * u, true, pick(scene, ink::red, ink::black), ink::white);

    // Legend under the bars.
    const qreal legendY = bars.plot.bottom() + 26 * u;
    painter.setFont(small);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(pick(scene, ink::cyan, grey(128)));
    painter.drawRect(QRectF(36 * u, legendY - 5 * u, 12 * u, 10 * u));
    painter.setPen(ink::black);
    painter.drawText(QPointF(52 * u, legendY + 4 * u), QStringLiteral("Output"));
    painter.setPen(hardPen(pick(scene, ink::red, ink::black), 2 * u));
    painter.drawLine(QPointF(120 * u, legendY), QPointF(142 * u, legendY));
    // 131 is the middle of the sample line from 120 to 142.
    drawMarker(painter, QPointF(131 * u, legendY), 6 * u, true, pick(scene, ink::red, ink::black), ink::white);
    painter.setPen(ink::black);
    painter.drawText(QPointF(148 * u, legendY + 4 * u), QStringLiteral("Target"));

    // Lines: temperature over a day, inside and outside.
    painter.setFont(label);
    painter.drawText(QRectF(8 * u, h * 0.58, w, 16 * u), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Temperature \u00b0C"));
    Axes day{QRectF(34 * u, h * 0.58 + 24 * u, w - 54 * u, h * 0.26), 0, 24, -10, 30};
    drawValueAxis(painter, day, 10, small);
    painter.setFont(small);
    painter.setPen(ink::black);
    for (int hour = 0; hour <= 24; hour += 6) {
        // -10 is the axis minimum, so the ticks start on the base line and point down.
        const QPointF p = day.at(hour, -10);
        painter.drawLine(p, p + QPointF(0, 4));
        painter.drawText(QRectF(p.x() - 20, p.y() + 4, 40, 14 * u), Qt::AlignCenter,
                         QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    QVector<qreal> inside;
    QVector<qreal> outside;
    // 25 samples, so that the lines reach both ends of the axis, 0:00 and 24:00.
    for (int hour = 0; hour <= 24; ++hour) {
        // The sine is zero at 9:00 and peaks six hours later: 22.5 degrees at 15:00, with the low
        // of 17.5 at 3:00.
        inside << 20 + 2.5 * qSin((hour - 9) * M_PI / 12);
        // The last term roughens the curve by -1.2 to 1.2 degrees. It comes from the hour and not
        // from a random source, so the picture is the same on each run: at 15:00, 8 + 11 - 1.2 =
        // 17.8.
        outside << 8 + 11 * qSin((hour - 9) * M_PI / 12) + ((hour * 7) % 5 - 2) * 0.6;
    }
    drawPolyline(painter, day, inside, 0, 1, hardPen(pick(scene, ink::magenta, ink::black), 2 * u));
    // Without colour the line is thin and dashed, to tell it from the solid inside line.
    drawPolyline(painter, day, outside, 0, 1,
                 hardPen(pick(scene, ink::blue, ink::black), scene.colour ? 2 * u : 1, scene.colour ? Qt::SolidLine
                                                                                                     : Qt::DashLine));
    for (int hour = 0; hour <= 24; hour += 3)
        drawMarker(painter, day.at(hour, outside[hour]), 5 * u, false, pick(scene, ink::blue, ink::black),
                   pick(scene, ink::blue, ink::white));
    painter.setPen(pick(scene, ink::magenta, ink::black));
    painter.setFont(small);
    // Both names are placed in data units, a few degrees above the start of their curves, and move
    // with the plot when the scene's size changes.
    painter.drawText(day.at(1, 27), QStringLiteral("inside"));
    painter.setPen(pick(scene, ink::blue, ink::black));
    painter.drawText(day.at(0.5, 5), QStringLiteral("outside"));
}

void drawGraph(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const qreal u = scene.u();
    painter.fillRect(scene.rect(), ink::white);
    drawTitle(painter, scene, QRectF(0, 0, w, 26 * u), QStringLiteral("y = f(x)"), QStringLiteral("-6 \u2264 x \u2264 6"));

    const qreal legendHeight = 52 * u;
    // What remains between the title bar and the legend, with margins of 6 units.
    const QRectF plot(6 * u, 32 * u, w - 12 * u, h - 32 * u - legendHeight - 6 * u);
    const qreal unit = plot.width() / 12;
    // The y range follows from the plot's shape, so that one unit is equally long on both axes. A
    // plot of 240 x 320 pixels has 20 pixels a unit and shows y from -8 to 8.
    const qreal yHalf = plot.height() / 2 / unit;
    Axes axes{plot, -6, 6, -yHalf, yHalf};

    // Grid: dotted every unit, solid every fifth.
    for (int x = -6; x <= 6; ++x) {
        // The remainder is zero at -5, 0 and 5, and non-zero for the other negative numbers too.
        painter.setPen(x % 5 ? hardPen(ink::black, 1, Qt::DotLine) : hardPen(ink::black, 1));
        painter.drawLine(axes.at(x, -yHalf), axes.at(x, yHalf));
    }
    // The cut to whole numbers keeps the lines inside the plot: 7.6 gives -7 to 7.
    for (int y = -int(yHalf); y <= int(yHalf); ++y) {
        painter.setPen(y % 5 ? hardPen(ink::black, 1, Qt::DotLine) : hardPen(ink::black, 1));
        painter.drawLine(axes.at(-6, y), axes.at(6, y));
    }
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // Axes with arrow heads and numbers every second unit.
    const qreal head = 6 * u;
    painter.setPen(hardPen(ink::black, 2));
    painter.drawLine(axes.at(-6, 0), axes.at(6, 0));
    painter.drawLine(axes.at(0, -yHalf), axes.at(0, yHalf));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::black);
    const QPointF xEnd = axes.at(6, 0);
    // The tip touches the plot's edge and the base lies 1.6 heads further in.
    painter.drawPolygon(QPolygonF({xEnd, xEnd + QPointF(-head * 1.6, -head * 0.7), xEnd + QPointF(-head * 1.6, head * 0.7)}));
    const QPointF yEnd = axes.at(0, yHalf);
    painter.drawPolygon(QPolygonF({yEnd, yEnd + QPointF(-head * 0.7, head * 1.6), yEnd + QPointF(head * 0.7, head * 1.6)}));
    const QFont numbers = makeFont(Face::Sans, int(9 * u));
    painter.setFont(numbers);
    // Stops at 4, which keeps the numbers away from the frame and the arrow head; zero is left
    // out, as the axes cross there.
    for (int x = -4; x <= 4; x += 2) {
        if (!x)
            continue;
        const QPointF p = axes.at(x, 0);
        // Clears the grid behind the number, which would be hard to read on the dots.
        painter.fillRect(QRectF(p.x() - 8 * u, p.y() + 3, 16 * u, 11 * u), ink::white);
        painter.setPen(ink::black);
        painter.drawText(QRectF(p.x() - 10 * u, p.y() + 2, 20 * u, 12 * u), Qt::AlignCenter, QString::number(x));
    }
    // Leaves out the outermost lines, zero and odd numbers: a half range of 8 labels -6 to 6.
    for (int y = -int(yHalf) + 1; y < int(yHalf); ++y) {
        if (!y || y % 2)
            continue;
        const QPointF p = axes.at(0, y);
        painter.fillRect(QRectF(p.x() + 3, p.y() - 5 * u, 14 * u, 10 * u), ink::white);
        painter.setPen(ink::black);
        painter.drawText(QRectF(p.x() + 3, p.y() - 6 * u, 16 * u, 12 * u), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(y));
    }
    painter.setFont(makeFont(Face::SerifItalic, int(13 * u)));
    painter.drawText(xEnd + QPointF(-head * 2.5, -head * 1.2), QStringLiteral("x"));
    painter.drawText(yEnd + QPointF(head * 1.2, head * 2.4), QStringLiteral("y"));

    // The functions.
    struct Curve
    {
        // A common type for the different lambdas, so that they fit in one array.
        std::function<qreal(qreal)> f;
        QPen pen;
        QString name;
    };
    // Width and dash pattern tell the curves apart, as all are black. The widths are rounded to
    // whole pixels with a lower limit: 2.5 * u gives 3 at u = 1 and 2 at u = 0.5.
    const Curve curves[] = {
        {[](qreal x) { return 3 * qSin(x); }, hardPen(ink::black, qMax(2.0, qRound(2.5 * u) * 1.0)),
         QStringLiteral("y = 3 sin x")},
        {[](qreal x) { return x * x / 2 - 4; }, hardPen(ink::black, qMax(1.0, qRound(1.5 * u) * 1.0), Qt::DashLine),
         QStringLiteral("y = x\u00b2/2 \u2212 4")},
        {[](qreal x) { return x * x * x / 8 - x; }, hardPen(ink::black, 1, Qt::DashDotLine),
         QStringLiteral("y = x\u00b3/8 \u2212 x")},
    };
    painter.save();
    // The parabola reaches 14 and the cubic 21 at x = 6, which can lie far above the plot. The
    // clip cuts them off one pixel inside the frame, which stays whole.
    painter.setClipRect(plot.adjusted(1, 1, -1, -1));
    for (const Curve &curve : curves) {
        QPolygonF line;
        // 601 points; the extra 0.0001 lets the last one reach x = 6 despite the rounding errors
        // of the added steps.
        for (qreal x = -6; x <= 6.0001; x += 0.02)
            line << axes.at(x, curve.f(x));
        painter.setPen(curve.pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
    // The roots of the sine curve.
    for (int k = -1; k <= 1; ++k)
        drawMarker(painter, axes.at(k * M_PI, 0), 7 * u, false, ink::black, ink::white);
    // Ends the clip; the legend lies below the plot and would not show otherwise.
    painter.restore();

    // Legend.
    const QRectF legend(6 * u, plot.bottom() + 6 * u, w - 12 * u, legendHeight - 6 * u);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(legend);
    painter.setFont(makeFont(Face::Serif, int(11 * u)));
    for (int i = 0; i < 3; ++i) {
        // The middle of row i of three. The row count must match the curves, whose own pens draw
        // the samples.
        const qreal y = legend.top() + legend.height() * (i + 0.5) / 3;
        painter.setPen(curves[i].pen);
        painter.drawLine(QPointF(legend.left() + 8 * u, y), QPointF(legend.left() + 48 * u, y));
        painter.setPen(ink::black);
        painter.drawText(QRectF(legend.left() + 56 * u, y - 8 * u, legend.width(), 16 * u),
                         Qt::AlignLeft | Qt::AlignVCenter, curves[i].name);
    }
}
