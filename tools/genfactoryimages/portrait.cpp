/*
 * Paints the portrait back to front, each shape covering part of what lies beneath it.
 * drawPortrait builds one Layout from the scene size and passes it to the landscape, then to the
 * figure. Shapes are written as paths in grid units, and fill() and stroke() convert them to
 * pixels through Layout just before drawing. Gradients bypass that conversion, so their end points
 * are computed in pixels with Layout::at. Because later shapes hide the rough edges of earlier
 * ones, the order of the drawing calls matters as much as the coordinates.
 */
#include "pictures.h"

#include <QtMath>

// A half-length portrait after the old masters: a woman seated in a loggia,
// hands folded, a hazy landscape of mountains, lakes, a road and a bridge
// behind her. Drawn in grey levels that the finishing step dithers.
//
// The figure is laid out on a 100 x 130 grid. Tall pictures put part of their
// extra height above the figure as sky and stretch the figure below the
// shoulders with the rest, so the face keeps its proportions.

namespace {

// Converts grid units to pixels. For 480 x 800 the scale is 4.8 and the height is 166.7 units,
// 36.7 more than the grid: 14.7 go above the figure (70.4 pixels) and 22 stretch the 72 units
// below the shoulders by 1.306. Grid y = 130 then lands on 70.4 + 152 * 4.8 = 800, the bottom
// edge.
class Layout
{
public:
    explicit Layout(const Scene &scene)
    {
        // The cast keeps the division from truncating to an integer.
        const qreal aspect = qreal(scene.h) / scene.w;
        if (aspect >= 1.3) {
            m_scale = scene.w / 100.0;
            const qreal extra = scene.h / m_scale - 130;
            m_top = extra * 0.4 * m_scale;
            m_stretch = (72 + extra * 0.6) / 72;
        } else {
            // Pictures wider than the grid's proportions fit by height and centre the figure; top
            // and stretch keep their defaults.
            m_scale = scene.h / 130.0;
            m_left = (scene.w - 100 * m_scale) / 2;
        }
    }

    QPointF at(qreal x, qreal y) const
    {
        // Both branches give 58 at the shoulder line, so shapes crossing it stay connected. With a
        // stretch of 1.306, y = 94 becomes 58 + 36 * 1.306 = 105.
        const qreal ys = y < Shoulders ? y : Shoulders + (y - Shoulders) * m_stretch;
        return QPointF(m_left + x * m_scale, m_top + ys * m_scale);
    }
    // Ignores the stretch, so line widths stay the same above and below the shoulders.
    qreal length(qreal units) const { return units * m_scale; }
    QPainterPath map(const QPainterPath &path) const
    {
        QPainterPath mapped = path;
        // Curve control points are elements too, so they move along with the end points. Only the
        // copy changes; the caller's path stays in grid units.
        for (int i = 0; i < mapped.elementCount(); ++i) {
            const QPainterPath::Element element = mapped.elementAt(i);
            const QPointF p = at(element.x, element.y);
            mapped.setElementPositionAt(i, p.x(), p.y());
        }
        return mapped;
    }

private:
    static constexpr qreal Shoulders = 58;
    qreal m_scale = 1;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_stretch = 1;
};

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    // Closing a two-point list merely runs back over the same line, which is how the straight
    // edges below are stroked.
    path.closeSubpath();
    return path;
}

QPainterPath ellipse(qreal cx, qreal cy, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    return path;
}

// Only the path is mapped. The brush is used as given, so a gradient must already be in pixels.
void fill(QPainter &painter, const Layout &layout, const QPainterPath &path, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(layout.map(path));
}

void stroke(QPainter &painter, const Layout &layout, const QPainterPath &path, int tone, qreal width)
{
    painter.setBrush(Qt::NoBrush);
    // Widths are rounded to whole pixels and never fall below 1, so fine lines survive in small
    // pictures: 0.4 units at scale 4.8 is 1.92, drawn as 2. The factor 1.0 gives qMax two
    // arguments of one type.
    painter.setPen(QPen(grey(tone), qMax(1.0, qRound(layout.length(width)) * 1.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(layout.map(path));
}

// A ridge line across the picture, closed down to the given depth.
QPainterPath ridge(Random &random, qreal base, qreal swing, qreal phase, qreal rise, qreal depth)
{
    QPainterPath path;
    path.moveTo(-30, depth);
    // Runs 30 units past the grid on both sides to reach into the margins of wide pictures.
    for (qreal x = -30; x <= 130; x += 2.5) {
        qreal y = base + swing * qSin(x * 0.085 + phase) + random.uniform(-2.8, 2.8);
        // Smaller y is higher. The ground climbs from x = 58 and gains the full rise at x = 78, so
        // the right side stands above the left; x = 68 adds half of it.
        if (x > 58)
            y -= rise * qMin(1.0, (x - 58) / 20);
        path.lineTo(x, y);
    }
    path.lineTo(130, depth);
    path.closeSubpath();
    return path;
}

void drawLandscape(QPainter &painter, const Scene &scene, const Layout &layout)
{
    // The gradient is in pixels and ends at grid height 46; below that the last tone simply
    // continues. Filling the whole scene also covers the extra sky above the figure.
    QLinearGradient sky(0, 0, 0, layout.at(0, 46).y());
    sky.setColorAt(0, grey(240));
    sky.setColorAt(1, grey(200));
    painter.fillRect(scene.rect(), sky);

    // Both ridges draw from this one generator, so building them in another order, or taking an
    // extra number between them, changes their outlines.
    Random random(1503);
    const QPainterPath far = ridge(random, 36, 6, 0.3, 9, 80);
    fill(painter, layout, far, grey(150));
    stroke(painter, layout, far, 100, 0.4);
    // The lakes come between the two ranges so that the nearer ridge can overlap their lower
    // edges.
    fill(painter, layout, ellipse(14, 44.5, 15, 2.2), grey(232));
    fill(painter, layout, ellipse(87, 39.5, 14, 1.8), grey(228));
    const QPainterPath near = ridge(random, 49, 2.5, 1.7, 5, 80);
    fill(painter, layout, near, grey(118));
    stroke(painter, layout, near, 70, 0.4);

    QPainterPath ground;
    ground.moveTo(-30, 56);
    ground.cubicTo(10, 53, 30, 57, 50, 55);
    ground.cubicTo(70, 53, 90, 56, 130, 54);
    ground.lineTo(130, 80);
    ground.lineTo(-30, 80);
    ground.closeSubpath();
    fill(painter, layout, ground, grey(92));

    // A road winding up the valley on the left.
    QPainterPath road;
    // Starts at y = 61, below the parapet's top edge at 60, so the parapet painted later hides the
    // road's blunt end.
    road.moveTo(2, 61);
    road.cubicTo(14, 59, 6, 55.5, 17, 54);
    road.cubicTo(25, 53, 21, 51, 29, 50);
    stroke(painter, layout, road, 215, 1.3);

    // The bridge on the right, with water under its arches.
    fill(painter, layout, QPainterPath(polygon({{74, 52.5}, {97, 51.5}, {97, 56.5}, {74, 56.5}})), grey(78));
    // Each ellipse is centred on the bridge's lower edge: its upper half cuts the arch, while the
    // lower half runs into the water strip of the same tone.
    for (qreal x : {78.0, 85.5, 93.0})
        fill(painter, layout, ellipse(x, 56.5, 2.6, 2.4), grey(200));
    fill(painter, layout, polygon({{70, 56.5}, {100, 56.5}, {100, 58}, {70, 58}}), grey(200));

    // The loggia: a parapet with column bases at either side.
    fill(painter, layout, polygon({{-30, 60}, {130, 60}, {130, 68}, {-30, 68}}), grey(150));
    stroke(painter, layout, QPainterPath(polygon({{-30, 60}, {130, 60}})), 225, 0.6);
    fill(painter, layout, polygon({{-30, 47}, {4, 47}, {4, 68}, {-30, 68}}), grey(118));
    fill(painter, layout, polygon({{96, 47}, {130, 47}, {130, 68}, {96, 68}}), grey(118));
    stroke(painter, layout, QPainterPath(polygon({{4, 47}, {4, 68}})), 60, 0.5);
    stroke(painter, layout, QPainterPath(polygon({{96, 47}, {96, 68}})), 60, 0.5);
    // Reaches y = 140, past the grid's bottom at 130, so no gap can show at the lower edge. The
    // dress does the same.
    fill(painter, layout, polygon({{-30, 68}, {130, 68}, {130, 140}, {-30, 140}}), grey(70));
}

// Works from the back forwards: hair, dress, armrest, sleeves, neck and chest, face, and finally
// the hands. Moving a block changes what it hides.
void drawFigure(QPainter &painter, const Layout &layout)
{
    // Hair falling to the shoulders, behind the face.
    QPainterPath hair;
    hair.moveTo(50, 13.5);
    hair.cubicTo(63, 13.5, 68.5, 22, 68.5, 34);
    hair.cubicTo(68.5, 46, 70, 56, 75, 66);
    hair.lineTo(63, 66);
    hair.cubicTo(59, 58, 58, 52, 57, 46);
    hair.lineTo(43, 46);
    hair.cubicTo(42, 52, 41, 58, 37, 66);
    hair.lineTo(25, 66);
    hair.cubicTo(30, 56, 31.5, 46, 31.5, 34);
    hair.cubicTo(31.5, 22, 37, 13.5, 50, 13.5);
    fill(painter, layout, hair, grey(34));
    // Strands come in pairs mirrored about x = 50, so a change to one side needs its counterpart
    // on the other. Each start moves outwards and down while its end moves inwards.
    for (int i = 0; i < 4; ++i) {
        QPainterPath left;
        left.moveTo(36 - i * 1.5, 30 + i * 3);
        left.cubicTo(34 - i * 1.5, 44, 33 - i, 54, 29 + i * 2.5, 64);
        stroke(painter, layout, left, 96, 0.45);
        QPainterPath right;
        right.moveTo(64 + i * 1.5, 30 + i * 3);
        right.cubicTo(66 + i * 1.5, 44, 67 + i, 54, 71 - i * 2.5, 64);
        stroke(painter, layout, right, 96, 0.45);
    }

    // The dark dress.
    fill(painter, layout,
         polygon({{21, 67}, {36, 60}, {44, 57}, {56, 57}, {64, 60}, {79, 67}, {87, 92}, {92, 140}, {8, 140},
                  {13, 92}}),
         grey(26));

    // The armrest of the chair, under her left arm.
    fill(painter, layout, polygon({{-30, 117}, {36, 117}, {36, 126}, {-30, 126}}), grey(84));
    // Lies just inside the armrest's top edge at 117. The left sleeve, painted next, reaches down
    // to 119 and so rests over this edge.
    stroke(painter, layout, QPainterPath(polygon({{-30, 117.3}, {36, 117.3}})), 165, 0.6);

    // Sleeves, lighter than the dress, with folds.
    QPainterPath leftSleeve;
    // The two sleeves differ because the hands do. The left cuff, x = 32 from y = 108 to 119,
    // meets the lower hand's back at x = 31; the right cuff near x = 70 meets the upper hand
    // between 100 and 109. Move a cuff and its hand together.
    leftSleeve.moveTo(23, 66);
    leftSleeve.cubicTo(15, 76, 11, 92, 12, 106);
    leftSleeve.cubicTo(13, 114, 18, 119, 32, 119);
    leftSleeve.lineTo(32, 108);
    leftSleeve.cubicTo(27, 101, 27, 86, 34, 68);
    leftSleeve.closeSubpath();
    fill(painter, layout, leftSleeve, grey(138));
    QPainterPath rightSleeve;
    rightSleeve.moveTo(77, 66);
    rightSleeve.cubicTo(85, 76, 88, 90, 86, 99);
    rightSleeve.cubicTo(84, 106, 78, 109, 71, 109);
    rightSleeve.lineTo(70, 100);
    rightSleeve.cubicTo(74, 92, 73, 80, 66, 68);
    rightSleeve.closeSubpath();
    fill(painter, layout, rightSleeve, grey(138));
    for (int i = 0; i < 4; ++i) {
        QPainterPath fold;
        // Each fold starts 8 units lower than the one before, from y = 80 to 104; those on the
        // other sleeve step by 7.
        fold.moveTo(17 + i * 3, 80 + i * 8);
        fold.cubicTo(20 + i * 3, 84 + i * 8, 23 + i * 2, 86 + i * 8, 27 + i * 1.5, 86 + i * 8.5);
        stroke(painter, layout, fold, 70, 0.5);
        QPainterPath otherFold;
        otherFold.moveTo(83 - i * 2, 78 + i * 7);
        otherFold.cubicTo(80 - i * 2, 82 + i * 7, 78 - i * 2, 83 + i * 7, 75 - i, 84 + i * 7);
        stroke(painter, layout, otherFold, 70, 0.5);
    }

    // Neck and the low, embroidered neckline.
    QPainterPath neck = polygon({{44.5, 47}, {55.5, 47}, {56.5, 60}, {43.5, 60}});
    // Both end points share one y, so the shade runs purely sideways, darker on the left to agree
    // with the light on the face.
    QLinearGradient neckShade(layout.at(44, 0), layout.at(56, 0));
    neckShade.setColorAt(0, grey(150));
    neckShade.setColorAt(0.5, grey(200));
    neckShade.setColorAt(1, grey(210));
    fill(painter, layout, neck, neckShade);
    QPainterPath hem;
    hem.moveTo(36, 61);
    hem.cubicTo(39, 70, 44, 74, 50, 74);
    hem.cubicTo(56, 74, 61, 70, 64, 61);
    // The copy is closed by an arc back to the start for filling, while hem itself stays open so
    // that its stroke follows only the lower edge.
    QPainterPath neckline = hem;
    neckline.cubicTo(60, 58.5, 40, 58.5, 36, 61);
    QLinearGradient chest(layout.at(36, 0), layout.at(64, 0));
    chest.setColorAt(0, grey(170));
    chest.setColorAt(0.6, grey(215));
    chest.setColorAt(1, grey(205));
    fill(painter, layout, neckline, chest);
    stroke(painter, layout, hem, 45, 0.6);
    QPainterPath embroidery;
    // Follows the hem 2.5 units lower. The pen is set by hand because stroke() draws solid lines
    // only, but the width is rounded in the same way.
    embroidery.moveTo(35.5, 63.5);
    embroidery.cubicTo(38.5, 72.5, 44, 76.5, 50, 76.5);
    embroidery.cubicTo(56, 76.5, 61.5, 72.5, 64.5, 63.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(grey(150), qMax(1.0, qRound(layout.length(0.5)) * 1.0), Qt::DotLine));
    painter.drawPath(layout.map(embroidery));
    for (int i = -3; i <= 3; ++i) {
        QPainterPath pleat;
        // The pleats fan out from the neckline: the middle one is vertical, the outermost run from
        // 9.6 to 13.5 units off centre.
        pleat.moveTo(50 + i * 3.2, 77.5);
        pleat.lineTo(50 + i * 4.5, 96);
        stroke(painter, layout, pleat, 68, 0.45);
    }

    // The face, lit from the right.
    QPainterPath face;
    face.moveTo(50, 19);
    face.cubicTo(58, 19, 63, 26, 62.5, 35);
    face.cubicTo(62, 44, 57, 52.5, 50, 53.5);
    face.cubicTo(43, 52.5, 38, 44, 37.5, 35);
    face.cubicTo(37, 26, 42, 19, 50, 19);
    // Spans exactly the widest part of the face, 37.5 to 62.5. The brightest stop, 0.7, falls at x
    // = 55, right of the nose.
    QLinearGradient light(layout.at(37.5, 0), layout.at(62.5, 0));
    light.setColorAt(0, grey(158));
    light.setColorAt(0.35, grey(212));
    light.setColorAt(0.7, grey(232));
    light.setColorAt(1, grey(214));
    fill(painter, layout, face, light);
    fill(painter, layout, ellipse(50, 51, 5, 1.6), grey(196));

    // Hair parted in the middle over the forehead, and the edge of a thin veil.
    QPainterPath fringe;
    // Begins at 17.2, above the top of the face at 19, so it covers that edge; the two halves meet
    // at the parting around x = 50.
    fringe.moveTo(37.2, 31);
    fringe.cubicTo(37, 21, 43, 17.2, 50, 17.2);
    fringe.cubicTo(57, 17.2, 63, 21, 62.8, 31);
    fringe.cubicTo(60.5, 25, 55.5, 22.2, 50.6, 21.8);
    fringe.lineTo(49.4, 21.8);
    fringe.cubicTo(44.5, 22.2, 39.5, 25, 37.2, 31);
    fill(painter, layout, fringe, grey(30));
    QPainterPath veil;
    veil.moveTo(31, 29);
    veil.cubicTo(34, 16, 66, 16, 69, 29);
    stroke(painter, layout, veil, 120, 0.4);

    // Eyes in soft sockets, looking at the viewer.
    for (qreal cx : {45.0, 55.0}) {
        const qreal cy = 33.5;
        // The left socket is darker because it lies on the shaded side.
        fill(painter, layout, ellipse(cx, cy - 0.4, 4.3, 2.8), grey(cx < 50 ? 150 : 178));
        QPainterPath eye;
        eye.moveTo(cx - 3, cy);
        // A quadratic curve with level ends rises only half as far as its control point: 1.9 units
        // here lift the lid 0.95.
        eye.quadTo(cx, cy - 1.9, cx + 3, cy);
        eye.quadTo(cx, cy + 1.4, cx - 3, cy);
        fill(painter, layout, eye, grey(228));
        fill(painter, layout, ellipse(cx + 0.3, cy - 0.1, 1.15, 1.15), grey(28));
        QPainterPath lid;
        lid.moveTo(cx - 3.2, cy + 0.1);
        lid.quadTo(cx, cy - 2.1, cx + 3.2, cy + 0.1);
        // Drawn after the pupil, whose top reaches slightly above the eye opening, so that the lid
        // line crosses it.
        stroke(painter, layout, lid, 35, 0.5);
    }

    // Nose: a shadow down its left side and the nostrils.
    QPainterPath bridge;
    bridge.moveTo(48.4, 35.5);
    bridge.cubicTo(48, 38.5, 47.6, 41, 47.6, 43);
    stroke(painter, layout, bridge, 150, 0.7);
    QPainterPath tip;
    tip.moveTo(47.3, 43.4);
    tip.quadTo(50, 45.2, 52.7, 43.4);
    stroke(painter, layout, tip, 110, 0.45);
    fill(painter, layout, ellipse(48.5, 43.7, 0.6, 0.4), grey(60));
    fill(painter, layout, ellipse(51.5, 43.7, 0.6, 0.4), grey(60));

    // The faint smile.
    QPainterPath mouth;
    // The corners sit higher than the middle, which sags to about y = 48, and the right corner is
    // 0.2 units higher than the left.
    mouth.moveTo(45.2, 47.2);
    mouth.cubicTo(47, 48.3, 53, 48.3, 54.8, 47.0);
    stroke(painter, layout, mouth, 58, 0.55);
    QPainterPath lip;
    lip.moveTo(47.8, 49.6);
    lip.quadTo(50, 50.3, 52.2, 49.6);
    stroke(painter, layout, lip, 170, 0.45);

    // Folded hands: her left hand on the armrest side, the right one over its wrist.
    const auto finger = [&](qreal x0, qreal y0, qreal x1, qreal y1, int tone) {
        QPainterPath line;
        line.moveTo(x0, y0);
        line.lineTo(x1, y1);
        stroke(painter, layout, line, 60, 2.5);
        stroke(painter, layout, line, tone, 1.7);
    };
    // This hand must be finished before upperBack, whose fingers lie across it.
    const QPainterPath lowerBack = polygon({{31, 109.5}, {47, 109.8}, {50, 118.8}, {31, 119}});
    fill(painter, layout, lowerBack, grey(206));
    stroke(painter, layout, lowerBack, 60, 0.45);
    for (int i = 0; i < 4; ++i)
        finger(47.5 + i * 0.6, 111 + i * 2.3, 53.5 + i * 0.2, 114.5 + i * 2.2, 212);

    const QPainterPath upperBack = polygon({{71, 100.3}, {56.5, 102.3}, {54.5, 110.8}, {71.5, 109.6}});
    QLinearGradient handLight(layout.at(54, 0), layout.at(72, 0));
    handLight.setColorAt(0, grey(238));
    handLight.setColorAt(1, grey(196));
    fill(painter, layout, upperBack, handLight);
    stroke(painter, layout, upperBack, 60, 0.45);
    // Fingers go from top to bottom, each rim falling over the one before. They get shorter and
    // darker downwards, with tones from 236 to 218.
    for (int i = 0; i < 4; ++i)
        finger(56 - i * 0.4, 103.6 + i * 2.1, 41 + i * 1.4, 106.5 + i * 2.4, 236 - i * 6);
    finger(59, 109.5, 55, 115, 214);
}

} // namespace

// The landscape must come first because it fills the whole scene. The painter's pen and brush are
// left as the last stroke set them, so a caller that draws afterwards has to set its own.
void drawPortrait(QPainter &painter, const Scene &scene)
{
    const Layout layout(scene);
    drawLandscape(painter, scene, layout);
    drawFigure(painter, layout);
}
