#include "pictures.h"

#include <QFontMetricsF>
#include <QtMath>

#include <functional>

namespace {

// An unscaled bell curve: 1 at x = 0, about 0.61 at x = 1 or -1. Callers shift and divide the
// argument to place a bump and set its width, and multiply the result for its height.
qreal gauss(qreal x)
{
    return qExp(-x * x / 2);
}

// One heartbeat of an ECG lead II trace, t in [0, 1).
qreal ecg(qreal t)
{
    // Five bumps in time order: the P wave, the narrow Q, R and S spikes, and the broad T wave. R
    // has height 1, so the caller's amplitude is close to the spike's height in pixels. The sum is
    // practically 0 at both ends of the beat, which lets repeated beats join without a step.
    return 0.12 * gauss((t - 0.16) / 0.03) - 0.12 * gauss((t - 0.3) / 0.008) + 1.0 * gauss((t - 0.32) / 0.01)
           - 0.25 * gauss((t - 0.345) / 0.01) + 0.28 * gauss((t - 0.56) / 0.05);
}

// One pulse of a plethysmograph, with its dicrotic notch.
qreal pleth(qreal t)
{
    // The main peak at 0.25 reaches about 0.95 and the second at 0.52 about 0.43; the dip between
    // them is the notch. The constant 0.05 lifts the trace slightly off its baseline, and both
    // ends lie near that value, so pulses join smoothly.
    return 0.9 * gauss((t - 0.25) / 0.08) + 0.38 * gauss((t - 0.52) / 0.07) + 0.05;
}

// Plots a wave, given as a function of its phase in [0, 1), repeatedly along the row. The baseline
// sits 22 % of the row's height above its bottom, which leaves room for dips below zero. period is
// in pixels and must be greater than zero, as the phase is found by dividing by it.
void drawTrace(QPainter &painter, const QRectF &row, const std::function<qreal(qreal)> &wave, qreal period,
               qreal amplitude, const QPen &pen)
{
    QPolygonF line;
    const qreal baseline = row.bottom() - row.height() * 0.22;
    // Half-pixel steps are needed for narrow spikes: with an ECG period of about 82 pixels the R
    // bump is less than a pixel wide on either side of its peak, and coarser sampling could cut
    // off its top.
    for (qreal x = row.left(); x <= row.right(); x += 0.5) {
        const qreal t = std::fmod(x - row.left(), period) / period;
        line << QPointF(x, baseline - wave(t) * amplitude);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

// The path is closed, so a pen outlines all three sides and not just the two that were drawn.
QPainterPath trianglePath(const QPointF &a, const QPointF &b, const QPointF &c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// The power symbol: a broken ring with a bar through the gap.
void drawPowerSymbol(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at 120
    // and sweeping 300 degrees ends at 60, which leaves a 60 degree gap centred on the top for the
    // bar.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 120 * 16, 300 * 16);
    painter.drawLine(QPointF(centre.x(), centre.y() - radius * 1.25), QPointF(centre.x(), centre.y() - radius * 0.1));
}

// Fills without an outline, then centres the label in the box. The text colour and font stay set
// on the painter afterwards, and drawRemote uses the remaining pen for the signs on its rockers.
void drawButton(QPainter &painter, const QRectF &box, qreal radius, const QColor &fill, const QColor &text,
                const QString &label, const QFont &font)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(text);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, label);
}

// A round dial over 240 degrees with its needle pointing at value.
void drawGauge(QPainter &painter, const Scene &scene, const QPointF &centre, qreal radius, qreal maximum,
               qreal step, qreal value, qreal redFrom, const QString &unit, const QString &reading)
{
    // Zero lies at 210 degrees, lower left, and the maximum at -30, lower right, running clockwise
    // over the top. A value of 6.2 out of 10 gives 210 - 148.8 = 61.2 degrees. The sine is
    // subtracted in the lambda below because y grows downwards.
    const auto angleFor = [&](qreal v) { return qDegreesToRadians(210 - 240 * v / maximum); };
    const auto point = [&](qreal v, qreal r) {
        return QPointF(centre.x() + r * qCos(angleFor(v)), centre.y() - r * qSin(angleFor(v)));
    };
    painter.setPen(hardPen(ink::black, 2));
    painter.setBrush(ink::white);
    painter.drawEllipse(centre, radius, radius);

    // The red zone.
    const QRectF band(centre.x() - radius * 0.82, centre.y() - radius * 0.82, radius * 1.64, radius * 1.64);
    painter.setPen(QPen(pick(scene, ink::red, ink::black), qMax(3.0, radius * 0.12), Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // The arc starts at the scale's end, -30 degrees, and runs backwards to redFrom. For 8 out of
    // 10 the span is 48 degrees, ending at 18, which is also what angleFor gives for 8.
    const qreal startDeg = 210 - 240 * maximum / maximum;
    const qreal spanDeg = 240 * (maximum - redFrom) / maximum;
    painter.drawArc(band, int(startDeg * 16), int(spanDeg * 16));

    painter.setFont(makeFont(Face::Sans, qMax(8, int(radius * 0.2))));
    // Two ticks per step: a maximum of 10 with a step of 2 gives i from 0 to 10. Even ones are
    // long and numbered 0, 2, 4 and so on; odd ones are short marks halfway. The maximum should be
    // a whole multiple of half the step, or the last tick falls short of the scale's end.
    const int ticks = int(maximum / step * 2);
    for (int i = 0; i <= ticks; ++i) {
        const qreal v = i * step / 2;
        const bool major = i % 2 == 0;
        painter.setPen(hardPen(ink::black, major ? 2 : 1));
        painter.drawLine(point(v, radius * 0.92), point(v, radius * (major ? 0.74 : 0.82)));
        if (major) {
            painter.setPen(ink::black);
            drawCentredText(painter, point(v, radius * 0.56), QString::number(v));
        }
    }
    painter.setFont(makeFont(Face::Sans, qMax(8, int(radius * 0.2))));
    drawCentredText(painter, QPointF(centre.x(), centre.y() + radius * 0.32), unit);
    painter.setFont(makeFont(Face::SansBold, qMax(9, int(radius * 0.27))));
    drawCentredText(painter, QPointF(centre.x(), centre.y() + radius * 0.72), reading);

    const qreal a = angleFor(value);
    const QPointF tip = point(value, radius * 0.84);
    // At right angles to the needle's direction, which on the screen is (cos a, -sin a). It gives
    // the needle a base of 0.12 radius across the centre, and the black hub of radius 0.09 drawn
    // last hides that base.
    const QPointF side(qSin(a) * radius * 0.06, qCos(a) * radius * 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pick(scene, ink::red, ink::black));
    painter.drawPath(trianglePath(tip, centre + side, centre - side));
    painter.setBrush(ink::black);
    painter.drawEllipse(centre, radius * 0.09, radius * 0.09);
}

// A valve: two triangles meeting at their points across the pipe, with its actuator.
void drawValve(QPainter &painter, const Scene &scene, const QPointF &centre, qreal size, bool vertical, bool open,
               const QString &name)
{
    // All measures derive from half the size. The two triangles share the centre as their tip and
    // open along the pipe, so vertical describes the pipe's direction and not the stem's.
    const qreal s = size / 2;
    QPainterPath valve;
    if (vertical) {
        valve.addPath(trianglePath(centre, centre + QPointF(-s, -s * 1.1), centre + QPointF(s, -s * 1.1)));
        valve.addPath(trianglePath(centre, centre + QPointF(-s, s * 1.1), centre + QPointF(s, s * 1.1)));
    } else {
        valve.addPath(trianglePath(centre, centre + QPointF(-s * 1.1, -s), centre + QPointF(-s * 1.1, s)));
        valve.addPath(trianglePath(centre, centre + QPointF(s * 1.1, -s), centre + QPointF(s * 1.1, s)));
    }
    // Without colour the state shows as white for open and solid black for closed, so the two
    // remain distinguishable.
    const QColor fill = open ? pick(scene, ink::green, ink::white) : pick(scene, ink::red, ink::black);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(fill);
    painter.drawPath(valve);
    // The stem leaves at right angles to the pipe, to the left of a vertical one and upwards from
    // a horizontal one, and ends in a short crossbar. The name goes on the opposite side, so that
    // it does not run into the stem.
    const QPointF stemEnd = vertical ? centre + QPointF(-s * 1.8, 0) : centre + QPointF(0, -s * 1.8);
    painter.setPen(hardPen(ink::black, 2));
    painter.drawLine(centre, stemEnd);
    if (vertical)
        painter.drawLine(stemEnd + QPointF(0, -s * 0.6), stemEnd + QPointF(0, s * 0.6));
    else
        painter.drawLine(stemEnd + QPointF(-s * 0.6, 0), stemEnd + QPointF(s * 0.6, 0));
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, qMax(8, int(size * 0.55))));
    const QPointF labelAt = vertical ? centre + QPointF(s * 2.4, 0) : centre + QPointF(0, s * 2.0);
    drawCentredText(painter, labelAt, name);
}

// Draws the run twice: a black line at full width, then a core 4 pixels narrower, which leaves a
// wall of 2 pixels on either side. A width of 6 gives a core of 2. In monochrome a flowing pipe is
// solid black and an idle one has a white core. The square caps reach half a width past both ends,
// so callers hide the ends behind a tank or outside the picture.
void drawPipe(QPainter &painter, const Scene &scene, const QPolygonF &run, qreal width, bool flowing)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(run);
    const QColor core = flowing ? pick(scene, ink::cyan, ink::black) : ink::white;
    painter.setPen(QPen(core, qMax(1.0, width - 4), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(run);
}

// Draws a domed tank over whatever is there. The white fill covers pipe ends inside the shell, and
// the outline is drawn again after the liquid, which would otherwise cover the inner half of the
// walls. level is a fraction from 0 to 1.
void drawTank(QPainter &painter, const Scene &scene, const QRectF &tank, qreal level, const QString &name)
{
    const qreal dome = tank.width() * 0.18;
    QPainterPath shell;
    shell.moveTo(tank.left(), tank.top() + dome);
    shell.quadTo(tank.left(), tank.top(), tank.center().x(), tank.top());
    shell.quadTo(tank.right(), tank.top(), tank.right(), tank.top() + dome);
    shell.lineTo(tank.right(), tank.bottom());
    shell.lineTo(tank.left(), tank.bottom());
    shell.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::white);
    painter.drawPath(shell);
    // Level and scale count only the straight part below the dome. The liquid is a plain
    // rectangle, so a full tank stops where the curve begins instead of sticking out at the
    // rounded corners.
    const qreal body = tank.height() - dome;
    const QRectF liquid(tank.left(), tank.bottom() - body * level, tank.width(), body * level);
    painter.fillRect(liquid, pick(scene, ink::blue, grey(150)));
    painter.fillRect(QRectF(liquid.left(), liquid.top(), liquid.width(), 2), pick(scene, ink::cyan, ink::black));
    painter.setPen(hardPen(ink::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shell);

    // Scale marks on the left wall, every tenth.
    painter.setPen(hardPen(ink::black, 1));
    // Nine marks, leaving out empty and full. Only i = 5 gives a remainder of 0, so the half-way
    // mark is the long one.
    for (int i = 1; i < 10; ++i) {
        const qreal y = tank.bottom() - body * i / 10;
        painter.drawLine(QPointF(tank.left() + 1, y), QPointF(tank.left() + (i % 5 ? 4 : 8), y));
    }
    const QFont font = makeFont(Face::SansBold, qMax(9, int(tank.width() * 0.2)));
    painter.setFont(font);
    painter.setPen(ink::black);
    painter.drawText(QRectF(tank.left() - 20, tank.top() - font.pixelSize() - 4, tank.width() + 40, font.pixelSize() + 2),
                     Qt::AlignCenter, name);
    // Rounded and not truncated, because a product such as 0.72 * 100 may come out just below the
    // whole number.
    const QString percent = QStringLiteral("%1 %").arg(qRound(level * 100));
    const QRectF readout(tank.left() + 3, tank.center().y() + dome / 2 - font.pixelSize(), tank.width() - 6,
                         font.pixelSize() * 1.6);
    // A white plate behind the percentage keeps the black text readable whether the liquid reaches
    // that height or not.
    painter.fillRect(readout, ink::white);
    painter.setPen(hardPen(ink::black, 1));
    painter.drawRect(readout);
    painter.drawText(readout, Qt::AlignCenter, percent);
}

// A lit lamp is a filled disc, an unlit one a white disc. In a colour scene the unlit lamp keeps a
// ring of its colour 3 pixels inside the rim, so the radius must be greater than 3. In monochrome
// the colour has no effect and only black or white tells the state.
void drawLamp(QPainter &painter, const Scene &scene, const QPointF &centre, qreal radius, bool lit,
              const QColor &colour, const QString &name, const QFont &font)
{
    painter.setPen(hardPen(ink::black, 2));
    painter.setBrush(lit ? pick(scene, colour, ink::black) : ink::white);
    painter.drawEllipse(centre, radius, radius);
    if (!lit && scene.colour) {
        painter.setPen(hardPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius - 3, radius - 3);
    }
    painter.setPen(ink::black);
    painter.setFont(font);
    drawCentredText(painter, QPointF(centre.x(), centre.y() + radius + font.pixelSize() * 0.8), name);
}

} // namespace

// Lays out a patient monitor with two units: u scales with the width and v with the height, where
// 400 v fill the picture from top to bottom. The monochrome version has a white background with
// black traces, the reverse of the colour one.
void drawMedical(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const qreal u = scene.u();
    const qreal v = h / 400.0;
    const QColor background = pick(scene, ink::black, ink::white);
    painter.fillRect(scene.rect(), background);

    // Header.
    const QRectF header(0, 0, w, 22 * v);
    painter.fillRect(header, pick(scene, ink::blue, ink::black));
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, int(12 * u)));
    painter.drawText(header.adjusted(6 * u, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("BED 4  ADULT"));
    painter.drawText(header.adjusted(0, 0, -6 * u, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("08:42"));

    // Waveforms with their names, and the sweep gap where new data is written.
    struct Wave
    {
        QString name;
        QColor colour;
        std::function<qreal(qreal)> shape;
        qreal period;
        qreal amplitude;
        qreal top;
        qreal height;
    };
    // The rows follow one another down the picture: 24 to 120, 124 to 196 and 200 to 262 in units
    // of v, just above the number grid at 268. A changed height means moving the rows after it.
    // ECG and Pleth share one period, so their beats stay in step across the screen.
    const Wave waves[] = {
        {QStringLiteral("II  ECG  \u00d71"), ink::green, ecg, w * 0.34, 58 * v, 24 * v, 96 * v},
        {QStringLiteral("Pleth"), ink::cyan, pleth, w * 0.34, 48 * v, 124 * v, 72 * v},
        {QStringLiteral("Resp"), ink::yellow, [](qreal t) { return 0.5 + 0.5 * qSin(t * 2 * M_PI); }, w * 0.78,
         36 * v, 200 * v, 62 * v},
    };
    const QFont labelFont = makeFont(Face::Sans, int(10 * u));
    for (const Wave &wave : waves) {
        const QRectF row(4 * u, wave.top, w - 8 * u, wave.height);
        const QColor colour = pick(scene, wave.colour, ink::black);
        // The pen width is rounded to whole pixels and is at least 1; at a width of 240 it is 2.
        // Multiplying by 1.0 turns the int from qRound into a floating-point value, as qMax needs
        // both arguments to have the same type.
        drawTrace(painter, row, wave.shape, wave.period, wave.amplitude,
                  QPen(colour, qMax(1.0, qRound(1.5 * u) * 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Erasing a strip after the trace is drawn makes the sweep gap. It has to come after
        // drawTrace, and it uses the background colour so that it works in both kinds of scene.
        painter.fillRect(QRectF(w * 0.68, row.top() + 12 * v, 8 * u, row.height() - 12 * v), background);
        painter.setPen(colour);
        painter.setFont(labelFont);
        painter.drawText(row.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, wave.name);
        painter.fillRect(QRectF(0, row.bottom() + 2 * v, w, 1), pick(scene, ink::blue, ink::black));
    }
    // Numbers: two by two.
    struct Number
    {
        QString label;
        QString value;
        QString unit;
        QString detail;
        QColor colour;
    };
    const Number numbers[] = {
        {QStringLiteral("HR"), QStringLiteral("72"), QStringLiteral("bpm"), QStringLiteral("\u2665"), ink::green},
        {QStringLiteral("SpO\u2082"), QStringLiteral("98"), QStringLiteral("%"), QStringLiteral("PR 72"), ink::cyan},
        {QStringLiteral("NIBP"), QStringLiteral("120/80"), QStringLiteral("mmHg"), QStringLiteral("(93)  08:30"),
         ink::red},
        {QStringLiteral("RR"), QStringLiteral("16"), QStringLiteral("rpm"), QStringLiteral("T 36.8 \u00b0C"),
         ink::yellow},
    };
    // The grid takes all the height left below the waves. In a 240 x 400 picture that is 132
    // pixels, which makes four cells of 120 x 66.
    const qreal gridTop = 268 * v;
    const qreal cellW = w / 2;
    const qreal cellH = (h - gridTop) / 2;
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row, so the table above reads left to right, then
        // down.
        const QRectF cell((i % 2) * cellW, gridTop + (i / 2) * cellH, cellW, cellH);
        const QColor colour = pick(scene, numbers[i].colour, ink::black);
        // Monochrome cannot set the heart rate apart by colour, so its cell is drawn white on
        // black instead.
        const bool inverted = !scene.colour && i == 0;
        if (inverted)
            painter.fillRect(cell.adjusted(1, 1, -1, -1), ink::black);
        const QColor text = inverted ? ink::white : colour;
        painter.setPen(hardPen(pick(scene, ink::blue, ink::black), 1));
        painter.setBrush(Qt::NoBrush);
        // A rectangle drawn with a one-pixel pen covers one pixel more than its width and height.
        // Pulling in the right and bottom edges keeps the outer cells' lines inside the picture.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.setFont(makeFont(Face::SansBold, int(12 * u)));
        painter.drawText(cell.adjusted(5 * u, 3 * v, 0, 0), Qt::AlignLeft | Qt::AlignTop, numbers[i].label);
        painter.setFont(makeFont(Face::Sans, int(10 * u)));
        painter.drawText(cell.adjusted(0, 4 * v, -5 * u, 0), Qt::AlignRight | Qt::AlignTop, numbers[i].unit);
        // Sized for each value: a short one such as 72 may use up to half the cell's height, while
        // 120/80 shrinks until it fits the cell's width less 12 u.
        const QFont big = fitFont(Face::SansBold, numbers[i].value, cellW - 12 * u, int(cellH * 0.5));
        painter.setFont(big);
        painter.drawText(cell.adjusted(0, cellH * 0.16, 0, -cellH * 0.2), Qt::AlignCenter, numbers[i].value);
        painter.setFont(makeFont(Face::Sans, int(11 * u)));
        painter.drawText(cell.adjusted(0, 0, 0, -4 * v), Qt::AlignHCenter | Qt::AlignBottom, numbers[i].detail);
    }
}

// Rows are placed with v, from the height, while round shapes take their radii from u alone so
// that they remain circles when the picture's proportions change. The two only fit together for
// upright pictures near 240 x 400: there the pad ends at 166 and the rockers start at 176.
void drawRemote(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const qreal u = scene.u();
    const qreal v = h / 400.0;
    const QColor background = pick(scene, ink::black, ink::white);
    const QColor key = pick(scene, ink::blue, ink::black);
    painter.fillRect(scene.rect(), background);

    const QFont keyFont = makeFont(Face::SansBold, int(13 * u));
    const QFont smallFont = makeFont(Face::SansBold, int(10 * u));

    // Source, brand and power.
    drawButton(painter, QRectF(10 * u, 12 * v, 48 * u, 26 * v), 8 * u, key, ink::white, QStringLiteral("TV"), keyFont);
    painter.setPen(pick(scene, ink::white, ink::black));
    painter.setFont(makeFont(Face::SansBold, int(14 * u)));
    painter.drawText(QRectF(0, 8 * v, w, 20 * v), Qt::AlignCenter, QStringLiteral("ORVA"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(pick(scene, ink::red, ink::black));
    painter.drawEllipse(QPointF(w / 2, 33 * v), 3 * u, 3 * u);
    const QPointF power(w - 30 * u, 25 * v);
    painter.setBrush(pick(scene, ink::red, ink::black));
    painter.drawEllipse(power, 17 * u, 17 * u);
    drawPowerSymbol(painter, power, 8 * u, ink::white, 2.5 * u);

    // The direction pad.
    const QPointF pad(w / 2, 108 * v);
    const qreal outer = 58 * u;
    const qreal inner = 23 * u;
    painter.setPen(Qt::NoPen);
    painter.setBrush(key);
    painter.drawEllipse(pad, outer, outer);
    // Lines in the background colour along the diagonals cut the disc into four direction keys,
    // visually separate without drawing four shapes.
    painter.setPen(hardPen(background, 3 * u));
    for (int i = 0; i < 4; ++i) {
        const qreal a = qDegreesToRadians(45.0 + 90 * i);
        painter.drawLine(pad, pad + QPointF(qCos(a) * outer, qSin(a) * outer));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::white);
    const qreal arrow = 8 * u;
    // Places the arrows on the ring between the inner and outer circles. With radii of 23 and 58
    // u, reach is 42.5 u; the tip lies at 47.3 u and the base 9.6 u closer to the centre, at 37.7
    // u.
    const qreal reach = (outer + inner) / 2 + 2 * u;
    for (int i = 0; i < 4; ++i) {
        const qreal a = qDegreesToRadians(90.0 * i);
        const QPointF dir(qCos(a), qSin(a));
        const QPointF normal(-dir.y(), dir.x());
        const QPointF tip = pad + dir * (reach + arrow * 0.6);
        painter.drawPath(trianglePath(tip, tip - dir * arrow * 1.2 + normal * arrow,
                                      tip - dir * arrow * 1.2 - normal * arrow));
    }
    // The middle key comes after the diagonals because it covers their crossing. Its outline in
    // the background colour forms the gap to the direction keys.
    painter.setPen(hardPen(background, 3 * u));
    painter.setBrush(pick(scene, ink::green, ink::white));
    painter.drawEllipse(pad, inner, inner);
    painter.setPen(ink::black);
    painter.setFont(keyFont);
    drawCentredText(painter, pad, QStringLiteral("OK"));

    // Buttons in the corners round the pad.
    const QString corners[] = {QStringLiteral("MENU"), QStringLiteral("BACK"), QStringLiteral("HOME"),
                               QStringLiteral("INFO")};
    // Odd entries go to the right and the last two to the lower row: MENU, BACK, HOME, INFO run
    // left to right, then down. The keys line up with the pad's top and bottom edges, where the
    // disc curves away from the corners.
    for (int i = 0; i < 4; ++i) {
        const qreal x = (i % 2) ? w - 8 * u - 46 * u : 8 * u;
        const qreal y = (i / 2) ? pad.y() + outer - 20 * v : pad.y() - outer;
        drawButton(painter, QRectF(x, y, 46 * u, 20 * v), 6 * u, key, ink::white, corners[i], smallFont);
    }

    // Volume and channel rockers with mute between them.
    const qreal rockerTop = 176 * v;
    const qreal rockerHeight = 70 * v;
    for (int side = 0; side < 2; ++side) {
        // The right rocker mirrors the left one, 22 u from its own edge, and the mute key uses the
        // space between them.
        const QRectF rocker(side ? w - 22 * u - 44 * u : 22 * u, rockerTop, 44 * u, rockerHeight);
        drawButton(painter, rocker, 20 * u, key, ink::white, side ? QStringLiteral("CH") : QStringLiteral("VOL"),
                   smallFont);
        // drawButton has left the pen white and the small font set. Only the font is replaced
        // here, so the signs rely on that pen. Each sign gets the upper or lower 40 % of the
        // rocker, leaving the middle to the label.
        painter.setFont(makeFont(Face::SansBold, int(18 * u)));
        painter.drawText(rocker.adjusted(0, 2 * v, 0, -rockerHeight * 0.6), Qt::AlignCenter,
                         side ? QStringLiteral("\u25b2") : QStringLiteral("+"));
        painter.drawText(rocker.adjusted(0, rockerHeight * 0.6, 0, -2 * v), Qt::AlignCenter,
                         side ? QStringLiteral("\u25bc") : QStringLiteral("\u2212"));
    }
    const QPointF mute(w / 2, rockerTop + rockerHeight / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(key);
    painter.drawEllipse(mute, 20 * u, 20 * u);
    // A speaker with a stroke through it.
    painter.setBrush(ink::white);
    painter.drawPolygon(QPolygonF({mute + QPointF(-9 * u, -4 * u), mute + QPointF(-4 * u, -4 * u),
                                   mute + QPointF(2 * u, -10 * u), mute + QPointF(2 * u, 10 * u),
                                   mute + QPointF(-4 * u, 4 * u), mute + QPointF(-9 * u, 4 * u)}));
    // In monochrome the speaker and its stroke are both white, so the stroke shows only where it
    // passes over the black disc.
    painter.setPen(hardPen(pick(scene, ink::red, ink::white), 2 * u));
    painter.drawLine(mute + QPointF(-12 * u, 12 * u), mute + QPointF(12 * u, -12 * u));

    // The four colour keys.
    const qreal colourTop = 258 * v;
    const QColor colours[] = {ink::red, ink::green, ink::yellow, ink::blue};
    for (int i = 0; i < 4; ++i) {
        // Four equal shares of the width less 12 u at either side, each with 3 u of space left and
        // right: at 240 pixels a share is 54 wide and its key 48.
        const QRectF box(12 * u + i * (w - 24 * u) / 4 + 3 * u, colourTop, (w - 24 * u) / 4 - 6 * u, 14 * v);
        if (scene.colour) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[i]);
        } else {
            painter.setPen(hardPen(ink::black, 2));
            // Fill patterns replace the four colours: solid, hatched, dotted and empty keep the
            // keys distinguishable in black and white. The order matches the colour table.
            const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::Dense4Pattern, Qt::NoBrush};
            painter.setBrush(QBrush(ink::black, styles[i]));
        }
        painter.drawRoundedRect(box, 4 * u, 4 * u);
    }

    // Number keys.
    const QString labels[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                              QStringLiteral("9"), QStringLiteral("TXT"), QStringLiteral("0"), QStringLiteral("EPG")};
    // Four rows of 24 v with gaps of 5 v end at 282 + 3 * 29 + 24 = 393 v, just inside the 400 v
    // of the picture. Another row would not fit.
    const qreal padTop = 282 * v;
    const qreal rowH = 24 * v;
    const qreal gap = 5 * v;
    const qreal colW = (w - 24 * u) / 3;
    for (int i = 0; i < 12; ++i) {
        const QRectF box(12 * u + (i % 3) * colW + 4 * u, padTop + (i / 3) * (rowH + gap), colW - 8 * u, rowH);
        // Labels of more than one character, TXT and EPG, take the small font.
        drawButton(painter, box, 8 * u, key, ink::white, labels[i], labels[i].size() > 1 ? smallFont : keyFont);
    }
}

// Heights here are fractions of h and small details use u, often with a minimum in pixels, so the
// plant scheme adapts to pictures of different proportions. Each section starts from the bottom of
// the one above it, so a change near the top moves what follows.
void drawIndustrial(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const qreal u = scene.u();
    painter.fillRect(scene.rect(), ink::white);

    // Title bar.
    const QRectF title(0, 0, w, qMax(20 * u, h * 0.065));
    painter.fillRect(title, pick(scene, ink::blue, ink::black));
    painter.setPen(ink::white);
    // The title may fill at most 62 % of the width, which keeps it clear of the mode box at the
    // right. The text measured here must be the same as the one drawn on the next line.
    painter.setFont(fitFont(Face::SansBold, QStringLiteral("PUMP STATION 2"), w * 0.62, int(title.height() * 0.6)));
    painter.drawText(title.adjusted(6 * u, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PUMP STATION 2"));
    const QRectF mode(w - 52 * u, title.top() + title.height() * 0.18, 46 * u, title.height() * 0.64);
    painter.fillRect(mode, pick(scene, ink::green, ink::white));
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, int(mode.height() * 0.75)));
    painter.drawText(mode, Qt::AlignCenter, QStringLiteral("AUTO"));

    // Gauges.
    const qreal gaugeTop = title.bottom() + h * 0.015;
    // The smaller of the two limits counts. With centres at 27 % and 73 % of the width, a radius
    // of 22 % leaves the dials 2 % apart; a larger one would soon make them overlap.
    const qreal gaugeRadius = qMin(w * 0.22, h * 0.115);
    const qreal gaugeY = gaugeTop + gaugeRadius + 2;
    drawGauge(painter, scene, QPointF(w * 0.27, gaugeY), gaugeRadius, 10, 2, 6.2, 8, QStringLiteral("bar"),
              QStringLiteral("6.2"));
    drawGauge(painter, scene, QPointF(w * 0.73, gaugeY), gaugeRadius, 120, 30, 68, 90, QStringLiteral("\u00b0C"),
              QStringLiteral("68"));

    // The process: inlet into T1, out through V1, the pump and V2 up into T2, outlet V3.
    const qreal top = gaugeY + gaugeRadius + h * 0.07;
    const qreal bottom = h * 0.775;
    const qreal tankW = w * 0.24;
    const QRectF t1(w * 0.07, top, tankW, bottom - top - h * 0.04);
    // T2 starts lower than T1 by 12 % of the section's height and is shorter by the same amount,
    // so both tanks stand on the same level.
    const QRectF t2(w * 0.69, top + (bottom - top) * 0.12, tankW, bottom - top - h * 0.04 - (bottom - top) * 0.12);
    // At least 5 pixels, the smallest width at which the core that drawPipe leaves between its 2
    // pixel walls is a full pixel wide.
    const qreal pipe = qMax(5.0, qRound(6 * u) * 1.0);
    const qreal lowY = t1.bottom() - t1.height() * 0.08;
    const qreal riseX = w * 0.58;
    const qreal inY = t2.top() + t2.height() * 0.22;

    // Pipes come before the tanks and valves, which are drawn over them. This one starts 5 pixels
    // outside the picture, so no end cap shows at the edge, and its other end vanishes behind T1's
    // white fill.
    drawPipe(painter, scene, QPolygonF({QPointF(-5, top - h * 0.035), QPointF(t1.center().x(), top - h * 0.035),
                                        QPointF(t1.center().x(), t1.top() + 2)}),
             pipe, true);
    drawPipe(painter, scene, QPolygonF({QPointF(t1.right(), lowY), QPointF(riseX, lowY), QPointF(riseX, inY),
                                        QPointF(t2.left(), inY)}),
             pipe, true);
    // Drawn as idle, in keeping with V3, which is shown closed below. The two flags are
    // independent, so they must be changed together.
    drawPipe(painter, scene, QPolygonF({QPointF(t2.center().x(), t2.bottom()),
                                        QPointF(t2.center().x(), bottom + h * 0.01), QPointF(w + 5, bottom + h * 0.01)}),
             pipe, false);
    drawTank(painter, scene, t1, 0.72, QStringLiteral("T1"));
    drawTank(painter, scene, t2, 0.35, QStringLiteral("T2"));

    const qreal valve = qMax(10.0, 13 * u);
    drawValve(painter, scene, QPointF(w * 0.38, lowY), valve, false, true, QStringLiteral("V1"));
    // Shifted up from the middle of the riser by one valve size; its stem points left and its name
    // stands to the right.
    drawValve(painter, scene, QPointF(riseX, (lowY + inY) / 2 - valve), valve, true, true, QStringLiteral("V2"));
    drawValve(painter, scene, QPointF((t2.center().x() + w) / 2 + valve * 0.4, bottom + h * 0.01), valve, false, false, QStringLiteral("V3"));

    // The pump, running.
    const QPointF pump(w * 0.49, lowY);
    const qreal pumpR = qMax(9.0, 12 * u);
    painter.setPen(hardPen(ink::black, 2));
    painter.setBrush(pick(scene, ink::green, ink::black));
    painter.drawEllipse(pump, pumpR, pumpR);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::white);
    // The triangle points right, the way the liquid flows from T1 to the riser. It is white on a
    // filled disc, so the pump also reads as running in monochrome.
    painter.drawPath(trianglePath(pump + QPointF(pumpR * 0.75, 0), pump + QPointF(-pumpR * 0.45, -pumpR * 0.6),
                                  pump + QPointF(-pumpR * 0.45, pumpR * 0.6)));
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, qMax(8, int(10 * u))));
    drawCentredText(painter, pump + QPointF(0, -pumpR - 9 * u), QStringLiteral("P1"));
    painter.setFont(makeFont(Face::Sans, qMax(8, int(9 * u))));
    drawCentredText(painter, pump + QPointF(0, pumpR + 8 * u), QStringLiteral("1450 rpm"));
    painter.setFont(makeFont(Face::SansBold, qMax(8, int(9 * u))));
    painter.drawText(QPointF(2 * u, top - h * 0.035 - pipe), QStringLiteral("IN"));
    painter.drawText(QPointF(w - 32 * u, bottom + h * 0.01 - pipe - 8 * u), QStringLiteral("OUT"));

    // Status lamps and totals.
    const qreal statusTop = bottom + h * 0.045;
    painter.fillRect(QRectF(0, statusTop, w, 1), ink::black);
    const QFont lampFont = makeFont(Face::SansBold, qMax(8, int(9 * u)));
    const qreal lampR = qMax(5.0, 7 * u);
    const qreal lampY = statusTop + lampR + 5 * u;
    const QString lamps[] = {QStringLiteral("RUN"), QStringLiteral("FAULT"), QStringLiteral("LOW"),
                             QStringLiteral("HIGH")};
    const QColor lampColours[] = {ink::green, ink::red, ink::yellow, ink::red};
    // The lamps' centres lie at 1/8, 3/8, 5/8 and 7/8 of the width. Only the first one, RUN, is
    // lit.
    for (int i = 0; i < 4; ++i)
        drawLamp(painter, scene, QPointF(w * (i + 0.5) / 4, lampY), lampR, i == 0, lampColours[i], lamps[i], lampFont);
    const QRectF totals(0, lampY + lampR + lampFont.pixelSize() * 1.5, w, h - (lampY + lampR + lampFont.pixelSize() * 1.5));
    // The totals take the height left under the lamp names. In flat pictures that may be too
    // little or even negative, and then the line is left out instead of being squeezed in.
    if (totals.height() >= 10) {
        painter.setPen(ink::black);
        painter.setFont(fitFont(Face::SansBold, QStringLiteral("Flow 12.5 m\u00b3/h   Power 4.2 kW"), w - 8,
                                int(qMin(totals.height() * 0.6, 14 * u))));
        painter.drawText(totals, Qt::AlignCenter, QStringLiteral("Flow 12.5 m\u00b3/h   Power 4.2 kW"));
    }
}

// Everything on the dial is placed relative to the centre c and the radius r, which comes from the
// shorter side less 3 pixels, so the face stays round in any picture.
void drawSmartwatch(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    painter.fillRect(scene.rect(), ink::black);
    const QPointF c(w / 2, h / 2);
    const qreal r = qMin(w, h) / 2 - 3;
    const QColor accent = pick(scene, ink::cyan, ink::white);

    // Minute and hour ticks, numerals at the quarters.
    for (int i = 0; i < 60; ++i) {
        // Turns clock positions into angles: i = 0 points up and each minute goes 6 degrees
        // clockwise. The same conversion, 90 minus the degrees, is used for the hands. In
        // monochrome all ticks are white, and only length and width mark the hours.
        const qreal a = qDegreesToRadians(90 - i * 6.0);
        const QPointF dir(qCos(a), -qSin(a));
        const bool hour = i % 5 == 0;
        painter.setPen(hardPen(hour ? ink::white : accent, hour ? 3 : 1));
        painter.drawLine(c + dir * r, c + dir * (r - (hour ? r * 0.12 : r * 0.05)));
    }
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, int(r * 0.24)));
    drawCentredText(painter, c + QPointF(0, -r * 0.72), QStringLiteral("12"));
    drawCentredText(painter, c + QPointF(0, r * 0.72), QStringLiteral("6"));
    drawCentredText(painter, c + QPointF(-r * 0.74, 0), QStringLiteral("9"));

    // The date at three, the heart rate and the steps.
    const QRectF date(c.x() + r * 0.5, c.y() - r * 0.13, r * 0.36, r * 0.26);
    painter.fillRect(date, ink::white);
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, int(r * 0.2)));
    painter.drawText(date, Qt::AlignCenter, QStringLiteral("24"));
    painter.setFont(makeFont(Face::SansBold, int(r * 0.15)));
    painter.setPen(pick(scene, ink::yellow, ink::white));
    drawCentredText(painter, c + QPointF(0, -r * 0.42), QStringLiteral("TUE"));
    painter.setPen(pick(scene, ink::red, ink::white));
    drawCentredText(painter, c + QPointF(-r * 0.34, r * 0.36), QStringLiteral("\u2665 72"));
    painter.setPen(pick(scene, ink::green, ink::white));
    drawCentredText(painter, c + QPointF(r * 0.34, r * 0.36), QStringLiteral("8412"));

    // Hands at 10:09:32.
    const auto hand = [&](qreal degrees, qreal length, qreal width, const QColor &fill) {
        const qreal a = qDegreesToRadians(90 - degrees);
        const QPointF dir(qCos(a), -qSin(a));
        const QPointF normal(-dir.y(), dir.x());
        // A bar with a pointed tip: it starts 1.2 widths behind the centre, keeps its width until
        // one width before the end and then narrows to a point. The black outline separates the
        // hands where they cross each other or the white texts.
        QPainterPath path;
        path.moveTo(c - dir * width * 1.2 + normal * width / 2);
        path.lineTo(c + dir * (length - width) + normal * width / 2);
        path.lineTo(c + dir * length);
        path.lineTo(c + dir * (length - width) - normal * width / 2);
        path.lineTo(c - dir * width * 1.2 - normal * width / 2);
        path.closeSubpath();
        painter.setPen(hardPen(ink::black, 1));
        painter.setBrush(fill);
        painter.drawPath(path);
    };
    // The hour hand moves on with the minutes: 10 h 9 min gives 10.15 * 30 = 304.5 degrees. The
    // minute hand includes the seconds likewise, as 9.53 minutes make about 57.2 degrees. A
    // different time needs all three hands changed.
    hand((10 + 9 / 60.0) * 30, r * 0.52, qMax(5.0, r * 0.09), ink::white);
    hand(9.53 * 6, r * 0.82, qMax(4.0, r * 0.065), ink::white);
    const qreal second = qDegreesToRadians(90 - 32 * 6.0);
    const QPointF sdir(qCos(second), -qSin(second));
    const QColor secondColour = pick(scene, ink::red, ink::white);
    painter.setPen(hardPen(secondColour, scene.colour ? 2 : 1));
    // The line reaches 0.2 r past the centre as a counterweight. The hub is painted afterwards,
    // over all three hands.
    painter.drawLine(c - sdir * r * 0.2, c + sdir * r * 0.9);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(secondColour);
    painter.drawEllipse(c, r * 0.06, r * 0.06);

    // Battery in the top right corner.
    const QRectF battery(w - 22, 3, 16, 8);
    painter.setPen(hardPen(ink::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(battery);
    painter.fillRect(QRectF(battery.right() + 1, battery.top() + 2, 2, 4), ink::white);
    // The charge bar starts 2 pixels inside the outline and stops 5 before its right end, so the
    // battery looks less than full. These are fixed pixel sizes that do not grow with the dial.
    painter.fillRect(battery.adjusted(2, 2, -5, -1), pick(scene, ink::green, ink::white));
}

// Lays out a power strip's display with one unit, k, for a picture 144 pixels wide. Everything
// above the outlets has a height set by the width alone, and the outlet list takes what remains,
// so the picture must be tall enough for four rows below that.
void drawPdu(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    painter.fillRect(scene.rect(), ink::white);
    const qreal k = w / 144.0;

    // Header.
    const QRectF header(0, 0, w, 18 * k);
    painter.fillRect(header, pick(scene, ink::blue, ink::black));
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, int(11 * k)));
    painter.drawText(header.adjusted(4 * k, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PDU-A1"));
    painter.drawText(header.adjusted(0, 0, -4 * k, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("230 V"));

    // Total load.
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, int(22 * k)));
    painter.drawText(QRectF(3 * k, header.bottom(), w * 0.62, 30 * k), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("12.4 A"));
    painter.setFont(makeFont(Face::Sans, int(10 * k)));
    painter.drawText(QRectF(w * 0.6, header.bottom() + 3 * k, w * 0.4 - 4 * k, 13 * k), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("2.85 kW"));
    painter.drawText(QRectF(w * 0.6, header.bottom() + 15 * k, w * 0.4 - 4 * k, 13 * k), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("50.0 Hz"));

    // Load bar up to 16 A, with the 13 A limit marked.
    const QRectF bar(6 * k, header.bottom() + 33 * k, w - 12 * k, 9 * k);
    // Maps 0 to 16 A onto the bar's width: 12.4 A ends at 77.5 %. Fill, limit mark and scale all
    // use it, so they stay aligned.
    const auto xFor = [&](qreal amps) { return bar.left() + bar.width() * amps / 16; };
    if (scene.colour) {
        painter.fillRect(QRectF(QPointF(bar.left(), bar.top()), QPointF(xFor(10), bar.bottom())), ink::green);
        // In colour the part above 10 A is yellow. The monochrome bar has one black fill up to the
        // same value.
        painter.fillRect(QRectF(QPointF(xFor(10), bar.top()), QPointF(xFor(12.4), bar.bottom())), ink::yellow);
    } else {
        painter.fillRect(QRectF(QPointF(bar.left(), bar.top()), QPointF(xFor(12.4), bar.bottom())), ink::black);
    }
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    painter.setBrush(pick(scene, ink::red, ink::black));
    painter.drawPath(trianglePath(QPointF(xFor(13), bar.top() - 1), QPointF(xFor(13) - 4 * k, bar.top() - 6 * k),
                                  QPointF(xFor(13) + 4 * k, bar.top() - 6 * k)));
    painter.setFont(makeFont(Face::Sans, int(8 * k)));
    painter.setPen(ink::black);
    for (int amps = 0; amps <= 16; amps += 4) {
        painter.drawLine(QPointF(xFor(amps), bar.bottom()), QPointF(xFor(amps), bar.bottom() + 2 * k));
        // The outermost numbers would be centred on the bar's ends. The bounds move the 0 and the
        // 16 inwards so that they do not spill over the bar's sides.
        drawCentredText(painter, QPointF(qBound(bar.left() + 3 * k, xFor(amps), bar.right() - 5 * k),
                                         bar.bottom() + 8 * k),
                        QString::number(amps));
    }

    // Outlets: two columns of four.
    const qreal listTop = bar.bottom() + 15 * k;
    const qreal rowH = (h - listTop - 2) / 4;
    // The six currents add up to the 12.4 A in the header section, and 12.4 A at 230 V give the
    // 2.85 kW shown there. Changing one value means adjusting the total, the power and the bar.
    const QString amps[] = {QStringLiteral("1.8 A"), QStringLiteral("2.6 A"), QStringLiteral("OFF"),
                            QStringLiteral("0.4 A"), QStringLiteral("3.1 A"), QStringLiteral("1.2 A"),
                            QStringLiteral("OFF"), QStringLiteral("3.3 A")};
    const QFont numberFont = makeFont(Face::SansBold, int(9 * k));
    const QFont valueFont = makeFont(Face::Sans, int(10 * k));
    for (int i = 0; i < 8; ++i) {
        // The state is taken from the text itself, so an outlet counts as on unless its entry is
        // exactly OFF.
        const bool on = amps[i] != QStringLiteral("OFF");
        // Counts down the columns: outlets 1 to 4 stand on the left and 5 to 8 on the right.
        const QRectF cell((i / 4) * w / 2 + 2 * k, listTop + (i % 4) * rowH, w / 2 - 4 * k, rowH - 2 * k);
        painter.setPen(hardPen(ink::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(cell, 3 * k, 3 * k);
        const qreal sr = qMin(cell.height() * 0.36, 8 * k);
        const QPointF socket(cell.left() + sr + 3 * k, cell.center().y());
        painter.setBrush(on ? pick(scene, ink::green, ink::black) : ink::white);
        painter.setPen(hardPen(on ? ink::black : pick(scene, ink::red, ink::black), on ? 1 : 2));
        painter.drawEllipse(socket, sr, sr);
        painter.setPen(Qt::NoPen);
        // The pin holes need to contrast with the disc: black on green, white on black in
        // monochrome, and red or black on the white disc of an outlet that is off. The added 0.5
        // keeps the holes visible at small sizes.
        painter.setBrush(on ? (scene.colour ? ink::black : ink::white) : pick(scene, ink::red, ink::black));
        painter.drawEllipse(socket + QPointF(-sr * 0.4, 0), sr * 0.18 + 0.5, sr * 0.18 + 0.5);
        painter.drawEllipse(socket + QPointF(sr * 0.4, 0), sr * 0.18 + 0.5, sr * 0.18 + 0.5);
        painter.setPen(ink::black);
        painter.setFont(numberFont);
        painter.drawText(QRectF(socket.x() + sr + 2 * k, cell.top(), 10 * k, cell.height()), Qt::AlignCenter,
                         QString::number(i + 1));
        painter.setFont(valueFont);
        painter.setPen(on ? ink::black : pick(scene, ink::red, ink::black));
        painter.drawText(cell.adjusted(0, 0, -3 * k, 0), Qt::AlignRight | Qt::AlignVCenter, amps[i]);
    }
}

// The sign consists of two black bands with the trefoil centred in the field between them. Text in
// the bands takes the field's colour, so it looks cut out of the black.
void drawRadiation(QPainter &painter, const Scene &scene)
{
    const qreal w = scene.w;
    const qreal h = scene.h;
    const QColor field = pick(scene, ink::yellow, ink::white);
    painter.fillRect(scene.rect(), field);

    const qreal band = h * 0.17;
    const QRectF topBand(0, 0, w, band);
    // The lower band is 1.35 times as high as the upper one because it holds two lines of text.
    const QRectF bottomBand(0, h - band * 1.35, w, band * 1.35);
    painter.fillRect(topBand, ink::black);
    painter.fillRect(bottomBand, ink::black);
    painter.setPen(field);
    painter.setFont(fitFont(Face::SansBold, QStringLiteral("CAUTION"), w * 0.8, int(band * 0.7)));
    painter.drawText(topBand, Qt::AlignCenter, QStringLiteral("CAUTION"));
    const QFont area = fitFont(Face::SansBold, QStringLiteral("RADIATION"), w * 0.9, int(band * 0.55));
    painter.setFont(area);
    // RADIATION sits at the bottom of the band's upper 55 % and AREA at the top of the lower 45 %,
    // so the lines meet at one height whatever the font size.
    painter.drawText(bottomBand.adjusted(0, 0, 0, -bottomBand.height() * 0.45), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("RADIATION"));
    painter.setFont(makeFont(Face::SansBold, int(area.pixelSize() * 0.75)));
    painter.drawText(bottomBand.adjusted(0, bottomBand.height() * 0.55, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("AREA"));

    // The trefoil: a disc and three blades of sixty degrees, one pointing down.
    const qreal free = bottomBand.top() - topBand.bottom();
    const QPointF c(w / 2, topBand.bottom() + free / 2);
    // Limited by both the width and the free height. 0.46 instead of 0.5 leaves a margin to the
    // bands, which also takes in the ring at 1.06 times the radius.
    const qreal outer = qMin(w * 0.4, free * 0.46);
    // With the blades starting at 1.5 hub radii, this gives the trefoil's usual proportions of 1
    // to 1.5 to 5.
    const qreal hub = outer / 5;
    painter.setPen(hardPen(ink::black, qMax(2.0, outer * 0.06)));
    painter.setBrush(Qt::NoBrush);
    // Only the monochrome sign has a ring round the trefoil. The pen for it is set either way, and
    // the blades are drawn without one.
    if (!scene.colour)
        painter.drawEllipse(c, outer * 1.06, outer * 1.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::black);
    painter.drawEllipse(c, hub, hub);
    for (int i = 0; i < 3; ++i) {
        // Angles run anticlockwise from three o'clock, so the blades centre on 30, 150 and 270
        // degrees; the last points straight down.
        const qreal middle = 30 + 120 * i;
        QPainterPath blade;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const qreal inner = hub * 1.5;
        const QRectF innerBox(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
        // The outline starts on the inner circle. The arc with no sweep adds just the straight
        // edge outwards, the next one runs 60 degrees along the rim, and the last joins the inner
        // circle and returns in the opposite direction. With the same sign on both sweeps the
        // edges would cross.
        blade.arcMoveTo(innerBox, middle - 30);
        blade.arcTo(outerBox, middle - 30, 0);
        blade.arcTo(outerBox, middle - 30, 60);
        blade.arcTo(innerBox, middle + 30, -60);
        blade.closeSubpath();
        painter.drawPath(blade);
    }
}
