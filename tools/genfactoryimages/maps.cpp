/*
 * Paints two pictures from the same map parts: a street map whose grid is generated from a seeded
 * random sequence, and a navigation screen with a fixed layout. Both build a list of roads, paint
 * the ground and park, then the roads in two layers, and put labels and symbols on top. Later
 * painting covers earlier painting, so the order of the calls decides what is visible. Monochrome
 * scenes swap colours for black, white, greys and patterns. The helpers that clip or rotate
 * restore the painter; the others leave their pen, brush or font set, so callers set their own
 * before drawing on.
 */
#include "pictures.h"

#include <QFontMetricsF>
#include <QtMath>

#include <vector>

namespace {

// A straight road given by its centre line; the width is chosen when it is drawn. Lines run past
// the visible area so that their ends stay out of sight.
struct Road
{
    QLineF line;
    // May be empty for a road that gets no label.
    QString name;
    // Picks the drawing layer: drawRoads paints one value of this flag per call.
    bool main = false;
};

// Gives the line's direction in degrees, clockwise because y grows downwards, folded into the
// range above -90 up to and including 90. A direction outside it is turned by half a circle, which
// keeps the text parallel to the line: 93 becomes -87 and -135 becomes 45.
qreal angleOf(const QLineF &line)
{
    // Text reads left to right or bottom to top, never upside down.
    qreal angle = qRadiansToDegrees(qAtan2(line.dy(), line.dx()));
    if (angle > 90)
        angle -= 180;
    if (angle <= -90)
        angle += 180;
    return angle;
}

// Centres the text on a point and turns it about that point. Transform, font and pen are put back
// afterwards, so calls do not build on each other.
void drawLabelAlong(QPainter &painter, const QPointF &at, qreal angle, const QString &text, const QFont &font,
                    const QColor &colour)
{
    painter.save();
    // The move has to precede the rotation; the other way round, the offset itself would be turned
    // and the label would land elsewhere.
    painter.translate(at);
    painter.rotate(angle);
    painter.setFont(font);
    painter.setPen(colour);
    drawCentredText(painter, QPointF(0, 0), text);
    painter.restore();
}

// Text with a one-pixel halo, readable over any background.
void drawHaloText(QPainter &painter, const QRectF &box, int flags, const QString &text, const QColor &colour,
                  const QColor &halo)
{
    // The halo is the text drawn eight times, shifted by one pixel in each direction, with the
    // real text last. The font is the one already set on the painter, so the caller must choose it
    // first.
    painter.setPen(halo);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                painter.drawText(box.translated(dx, dy), flags, text);
    painter.setPen(colour);
    painter.drawText(box, flags, text);
}

// Draws the roads whose flag equals `main` and skips the rest.
void drawRoads(QPainter &painter, const std::vector<Road> &roads, bool main, qreal width, const QColor &casing,
               const QColor &surface)
{
    // The casings of the whole group go down before its surfaces. The surfaces then run into each
    // other at crossings, where drawing road by road would leave a black edge across the junction.
    // The casing is 2 pixels wider, which leaves 1 pixel showing on each side.
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(pass == 0 ? hardPen(casing, width + 2) : hardPen(surface, width));
        for (const Road &road : roads)
            if (road.main == main)
                painter.drawLine(road.line);
    }
}

// A map pin: a teardrop standing on its point, with a hole.
void drawPin(QPainter &painter, const QPointF &tip, qreal size, const QColor &body, const QColor &outline)
{
    // `size` is the full height from tip to crown. With size 50 and the tip at y = 100, r is 16,
    // the head's centre is at y = 66 and its top at y = 50.
    const qreal r = size * 0.32;
    const QPointF centre(tip.x(), tip.y() - size + r);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip.x() - r * 0.5, tip.y() - size * 0.35, centre.x() - r, centre.y() + r * 0.6, centre.x() - r,
                centre.y());
    // Starts at the left end of the head, where the first curve stopped. The negative sweep runs
    // clockwise over the top to the right end, where the second curve takes over.
    pin.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(centre.x() + r, centre.y() + r * 0.6, tip.x() + r * 0.5, tip.y() - size * 0.35, tip.x(), tip.y());
    painter.setPen(hardPen(outline, 2));
    painter.setBrush(body);
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    // The hole takes the outline colour, except on an all-black pin, where it would vanish and is
    // white instead.
    painter.setBrush(outline == ink::black && body == ink::black ? ink::white : outline);
    painter.drawEllipse(centre, r * 0.4, r * 0.4);
}

// Draws a ring, a needle split into a black and a white half, and an N hanging below the ring. The
// letter's box reaches 2.2 radii below the centre, so callers must leave that much room.
void drawNorthArrow(QPainter &painter, const QPointF &centre, qreal radius)
{
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(ink::white);
    painter.drawEllipse(centre, radius, radius);
    QPainterPath left;
    left.moveTo(centre.x(), centre.y() - radius * 0.85);
    left.lineTo(centre.x() - radius * 0.38, centre.y() + radius * 0.55);
    left.lineTo(centre.x(), centre.y() + radius * 0.3);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(centre.x(), centre.y() - radius * 0.85);
    right.lineTo(centre.x() + radius * 0.38, centre.y() + radius * 0.55);
    right.lineTo(centre.x(), centre.y() + radius * 0.3);
    right.closeSubpath();
    painter.setBrush(ink::black);
    painter.drawPath(left);
    painter.setBrush(ink::white);
    painter.drawPath(right);
    painter.setFont(makeFont(Face::SansBold, qMax(8, int(radius * 0.7))));
    painter.setPen(ink::black);
    painter.drawText(QRectF(centre.x() - radius, centre.y() + radius, 2 * radius, radius * 1.2),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("N"));
}

// `origin` lies between the row with the 0 and the bar: the digit's baseline is 2 pixels above it
// and the bar starts 1 pixel below. The white box behind is sized from the measured label, so a
// longer label widens it.
void drawScaleBar(QPainter &painter, const QPointF &origin, qreal length, const QString &label, int fontSize)
{
    const QFont font = makeFont(Face::Sans, fontSize);
    // Integer halves with a floor: font size 9 gives 4, font size 11 gives 5.
    const qreal barHeight = qMax(4, fontSize / 2);
    const QRectF box(origin.x() - 3, origin.y() - fontSize - 4, length + 6 + QFontMetricsF(font).horizontalAdvance(label) + 6,
                     fontSize + barHeight + 8);
    painter.fillRect(box, ink::white);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    const QRectF bar(origin.x(), origin.y() + 1, length, barHeight);
    // Four equal quarters, black first; the outline drawn afterwards closes the white ones.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRectF(bar.left() + bar.width() * i / 4, bar.top(), bar.width() / 4, bar.height()),
                         (i % 2) ? ink::white : ink::black);
    painter.drawRect(bar);
    painter.setFont(font);
    painter.drawText(QPointF(origin.x(), origin.y() - 2), QStringLiteral("0"));
    painter.drawText(QPointF(bar.right() + 4, bar.bottom()), label);
}

// Water: blue in colour; in monochrome white with rows of staggered dashes.
void fillWater(QPainter &painter, const Scene &scene, const QPainterPath &area)
{
    if (scene.colour) {
        painter.fillPath(area, ink::blue);
        return;
    }
    painter.fillPath(area, ink::white);
    painter.save();
    // The dashes are laid out in plain rows across the scene, and the clip cuts them to the shape
    // of the water. restore() removes the clip again.
    painter.setClipPath(area);
    painter.setPen(hardPen(ink::black, 1));
    const QRectF bounds = area.boundingRect();
    int row = 0;
    // Rows start on a multiple of 4, so the pattern is tied to the canvas and not to the shape: a
    // top of 150 starts at 148. Odd rows shift by 5, half the 10-pixel period, which puts each
    // dash below a gap.
    for (int y = int(bounds.top()) - int(bounds.top()) % 4; y < bounds.bottom(); y += 4, ++row)
        for (int x = (row % 2) * 5 - 10; x < scene.w; x += 10)
            painter.drawLine(x, y, x + 4, y);
    painter.restore();
}

// Trees for a park: small rings with a dot, in staggered rows.
void fillPark(QPainter &painter, const Scene &scene, const QRectF &park, qreal spacing)
{
    painter.fillRect(park, pick(scene, ink::green, ink::white));
    painter.save();
    // Replaces a clip the caller has set until restore(), so the park must itself lie inside the
    // caller's area. It cuts the rings that cross the park's edge.
    painter.setClipRect(park);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = spacing * 0.28;
    int row = 0;
    for (qreal y = park.top() + spacing / 2; y < park.bottom(); y += spacing * 0.8, ++row) {
        // Odd rows start half a spacing further right. With spacing 20 the rings have radius 5.6,
        // stand 20 apart, and the rows are 16 apart.
        for (qreal x = park.left() + spacing / 2 + (row % 2) * spacing / 2; x < park.right(); x += spacing) {
            painter.drawEllipse(QPointF(x, y), radius, radius);
            painter.drawPoint(QPointF(x, y));
        }
    }
    painter.restore();
}

} // namespace

// Builds the street grid first, because the river, park, labels and symbols are all placed from
// its positions. It then paints ground, park, river, minor roads, main roads, names and symbols in
// that order.
void drawMap(QPainter &painter, const Scene &scene)
{
    const int w = scene.w;
    const int h = scene.h;
    const qreal u = scene.u();
    // Seeded from the panel size alone, so a given size repeats its map, in colour or monochrome.
    // The later draws depend on the order of these calls: an extra one among them would shift
    // every street after it.
    Random random(quint32(7919 + w * 31 + h));

    const QColor blocks = pick(scene, QColor(255, 255, 150), grey(214));
    painter.fillRect(scene.rect(), blocks);

    const int fontSize = qMax(9, int(9 * u));
    // Road widths follow the font size, so that a name fits between the casings.
    const qreal minorWidth = fontSize + 4;
    const qreal mainWidth = fontSize + 8;

    // Street grid with irregular spacing; the river runs through the widest gap.
    std::vector<qreal> xs;
    // Later code reads xs[2], so at least three streets are needed. Even with two steps of 0.34
    // the third lies at 0.80 of the width, which is below the limit of w - 10 for panels wider
    // than 50 pixels.
    for (qreal x = w * 0.12; x < w - 10; x += w * random.uniform(0.24, 0.34))
        xs.push_back(x);
    std::vector<qreal> ys;
    for (qreal y = h * 0.08; y < h - 10; y += h * random.uniform(0.13, 0.18))
        ys.push_back(y);
    // The middle street index. With five cross streets it is 2, so the river runs halfway between
    // ys[2] and ys[3].
    const size_t riverGap = ys.size() / 2;
    const qreal riverY = (ys[riverGap] + ys[riverGap + 1]) / 2;
    const qreal riverWidth = qMax(14.0, 22 * u);

    const QStringList verticalNames = {QStringLiteral("Mill St"), QStringLiteral("Oak Ave"),
                                       QStringLiteral("King St"), QStringLiteral("Elm St")};
    const QStringList horizontalNames = {QStringLiteral("Station Rd"), QStringLiteral("Church St"),
                                         QStringLiteral("Market St"), QStringLiteral("Quay Rd"),
                                         QStringLiteral("High St"), QStringLiteral("Park Ln"),
                                         QStringLiteral("Bell Rd"), QStringLiteral("Vine St")};
    // The order is vertical streets, cross streets, then the diagonal. The label loop tells the
    // kinds apart by index, so the three groups must stay in this order.
    std::vector<Road> roads;
    for (size_t i = 0; i < xs.size(); ++i) {
        // The lean is added at one end and taken off at the other, so the street still passes
        // through its grid position at mid-height.
        const qreal lean = random.uniform(-6, 6) * u;
        roads.push_back({QLineF(xs[i] + lean, -20, xs[i] - lean, h + 20), verticalNames.value(int(i) % 4),
                         i == 1});
    }
    for (size_t j = 0; j < ys.size(); ++j) {
        const qreal lean = random.uniform(-5, 5) * u;
        // The main cross street is the first one below the river. Names repeat after eight
        // streets, through the remainder.
        roads.push_back({QLineF(-20, ys[j] + lean, w + 20, ys[j] - lean), horizontalNames.value(int(j) % 8),
                         j == riverGap + 1});
    }
    roads.push_back({QLineF(-20, h * 0.98, w + 20, h * 0.52), QStringLiteral("Harbour Rd"), true});

    // A park filling one block above the river.
    const QRectF park = QRectF(QPointF(xs[0], ys[riverGap - 1]), QPointF(xs[1], ys[riverGap])).normalized();
    fillPark(painter, scene, park, 11 * u + 2);

    // The river and its banks.
    QPainterPath centreLine;
    centreLine.moveTo(-20, riverY);
    // The curve is sampled every 4 pixels: about 1.3 waves across the width, swinging 2.5% of the
    // height to either side, which is 10 pixels at h = 400.
    for (int x = -20; x <= w + 20; x += 4)
        centreLine.lineTo(x, riverY + h * 0.025 * qSin(x * 2 * M_PI / w * 1.3 + 0.8));
    // The stroker turns the centre line into a closed outline, which can be filled and also used
    // as the clip for the dashes. The bank outline is 4 wider than the water painted over it,
    // leaving 2 pixels of black on each side.
    QPainterPathStroker banks;
    banks.setWidth(riverWidth + 4);
    banks.setCapStyle(Qt::FlatCap);
    painter.fillPath(banks.createStroke(centreLine), ink::black);
    QPainterPathStroker water;
    water.setWidth(riverWidth);
    water.setCapStyle(Qt::FlatCap);
    fillWater(painter, scene, water.createStroke(centreLine));

    const QColor casing = ink::black;
    // Painted after the river so that the streets cross it like bridges, and minor before main so
    // that the main roads run unbroken over the junctions.
    drawRoads(painter, roads, false, minorWidth, casing, ink::white);
    drawRoads(painter, roads, true, mainWidth, casing, pick(scene, ink::red, ink::white));

    // Street names in the middle of a block's length.
    const QFont minorFont = makeFont(Face::Condensed, fontSize);
    const QFont mainFont = makeFont(Face::CondensedBold, fontSize + 1);
    for (size_t i = 0; i < roads.size(); ++i) {
        const Road &road = roads[i];
        QPointF at;
        if (i < xs.size()) {
            // Vertical streets: between the first two cross streets below the top, away from the river.
            const size_t row = (i % 2) ? riverGap + 2 : 1;
            if (row >= ys.size())
                continue;
            const qreal y = (ys[row - 1] + ys[row]) / 2;
            // The line runs from y = -20 to h + 20, so this turns a height into a fraction of its
            // length: at h = 400, y = 200 gives 220 / 440 = 0.5.
            at = road.line.pointAt((y + 20) / (h + 40));
        } else if (i < xs.size() + ys.size()) {
            // Alternates between two columns so that the names of neighbouring cross streets are
            // staggered.
            const size_t column = (i % 2) ? 1 : 2;
            // When there is no street on the right of the column, the panel edge stands in for it.
            const qreal x = column < xs.size() ? (xs[column - 1] + xs[column]) / 2 : (xs[column - 1] + w) / 2;
            at = road.line.pointAt((x + 20) / (w + 40));
        } else {
            at = road.line.pointAt(0.78);
        }
        const QFont &font = road.main ? mainFont : minorFont;
        // Main roads are red in a colour scene and take white text; the other road surfaces are
        // white and take black.
        drawLabelAlong(painter, at, angleOf(road.line), road.name, font,
                       road.main && scene.colour ? ink::white : ink::black);
    }

    painter.setFont(makeFont(Face::SerifItalic, fontSize + 1));
    const qreal riverLabelX = (xs[1] + xs[2]) / 2;
    // The same wave as the river's centre line, evaluated at the label. A change to one formula
    // must be made in the other, or the name leaves the water.
    const qreal riverLabelY = riverY + h * 0.025 * qSin(riverLabelX * 2 * M_PI / w * 1.3 + 0.8);
    // The halo has the colour of the water, which clears the dashes around the letters in
    // monochrome.
    drawHaloText(painter, QRectF(riverLabelX - w * 0.2, riverLabelY - riverWidth, w * 0.4, riverWidth * 2),
                 Qt::AlignCenter,
                 QStringLiteral("River Orva"), scene.colour ? ink::white : ink::black,
                 scene.colour ? ink::blue : ink::white);
    painter.setFont(makeFont(Face::SansBold, fontSize));
    drawHaloText(painter, park, Qt::AlignCenter, QStringLiteral("City\nPark"), ink::black,
                 pick(scene, ink::green, ink::white));

    // A parking sign, the marked place and the map furniture.
    const qreal sign = fontSize + 5;
    const QRectF parking(xs[2] + mainWidth, ys[1] + mainWidth * 0.7, sign, sign);
    painter.fillRect(parking, pick(scene, ink::blue, ink::black));
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, fontSize));
    painter.drawText(parking, Qt::AlignCenter, QStringLiteral("P"));

    // The tip stands on the third vertical street, at the second cross street below the river. The
    // index is capped at the last street so that it cannot run past the list.
    drawPin(painter, QPointF(xs[2], ys[qMin(riverGap + 2, ys.size() - 1)]), 26 * u + 6,
            pick(scene, ink::red, ink::black), ink::black);
    drawNorthArrow(painter, QPointF(w - 16 * u - 6, 16 * u + 6), 11 * u + 4);
    drawScaleBar(painter, QPointF(8, h - 10 - fontSize / 2), w * 0.3, QStringLiteral("200 m"), fontSize);
}

// Paints the map band first, under a clip, then the bars above and below it. At h = 400 the map
// takes y = 96 to 340, with the status bar and the turn panel above and the trip summary below.
void drawGps(QPainter &painter, const Scene &scene)
{
    const int w = scene.w;
    const int h = scene.h;
    const qreal u = scene.u();

    const int statusHeight = int(18 * u);
    const int panelBottom = int(h * 0.24);
    const int footerTop = int(h * 0.85);
    const QRectF mapArea(0, panelBottom, w, footerTop - panelBottom);

    // The map, north-up along the route: we drive up Mill St and turn right.
    const QColor blocks = pick(scene, QColor(255, 255, 160), grey(222));
    painter.fillRect(mapArea, blocks);
    painter.save();
    // Roads, park and symbols may overhang the band; the clip keeps them out of the bars until the
    // restore() further down.
    painter.setClipRect(mapArea);
    const qreal roadX = w * 0.5;
    const qreal turnY = mapArea.top() + mapArea.height() * 0.32;
    const qreal roadWidth = 16 * u;
    // Entries 0, 1 and 4 are used by index below for the route and the labels, so new roads belong
    // at the end.
    std::vector<Road> roads = {
        {QLineF(roadX, mapArea.top() - 10, roadX, mapArea.bottom() + 10), QStringLiteral("Mill St"), true},
        {QLineF(-10, turnY, w + 10, turnY - 14 * u), QStringLiteral("Harbour Rd"), true},
        {QLineF(w * 0.12, mapArea.top() - 10, w * 0.08, mapArea.bottom() + 10), QString(), false},
        {QLineF(w * 0.86, mapArea.top() - 10, w * 0.9, mapArea.bottom() + 10), QString(), false},
        {QLineF(-10, mapArea.top() + mapArea.height() * 0.66, w + 10, mapArea.top() + mapArea.height() * 0.7),
         QStringLiteral("Elm St"), false},
        {QLineF(-10, mapArea.bottom() - 10 * u, w * 0.55, mapArea.top() + mapArea.height() * 0.45), QString(), false},
    };
    fillPark(painter, scene, QRectF(w * 0.58, turnY + 18 * u, w * 0.25, mapArea.height() * 0.26), 12 * u);
    drawRoads(painter, roads, false, roadWidth * 0.6, ink::black, ink::white);
    drawRoads(painter, roads, true, roadWidth, ink::black, ink::white);

    // The route: up to the junction, then right.
    const qreal routeWidth = roadWidth * 0.55;
    // The position marks both the start of the route and the place of the chevron, which is
    // painted later and hides the blunt end of the line.
    const QPointF car(roadX, mapArea.top() + mapArea.height() * 0.84);
    const QLineF &harbour = roads[1].line;
    QPainterPath route;
    route.moveTo(car);
    // Harbour Rd slopes, so the corner is the point on it at the x of Mill St. At w = 240 the
    // fraction is (120 + 10) / 260 = 0.5. Using turnY would put the corner beside the road's
    // centre line.
    route.lineTo(harbour.pointAt((roadX - harbour.x1()) / harbour.dx()));
    route.lineTo(harbour.p2());
    painter.setBrush(Qt::NoBrush);
    // The mitred join keeps the corner sharp. The route is narrower than the road, so the white
    // surface stays visible on both sides.
    painter.setPen(QPen(pick(scene, ink::magenta, ink::black), routeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(route);

    const QFont labelFont = makeFont(Face::CondensedBold, int(10 * u));
    // A quarter of the way along lies left of the junction, off the route, so the text is black on
    // white.
    drawLabelAlong(painter, harbour.pointAt(0.25), angleOf(harbour), roads[1].name, labelFont, ink::black);
    // This label lies on the route, between the turn and the car, and so is white. The fixed -90
    // makes it read upwards, the way the car is going.
    drawLabelAlong(painter, QPointF(roadX, mapArea.top() + mapArea.height() * 0.52), -90, roads[0].name, labelFont,
                   ink::white);
    drawLabelAlong(painter, roads[4].line.pointAt(0.25), angleOf(roads[4].line), roads[4].name,
                   makeFont(Face::Condensed, int(10 * u)), ink::black);

    // Our position: a chevron pointing the way.
    const qreal chevron = 15 * u;
    QPainterPath arrow;
    arrow.moveTo(car.x(), car.y() - chevron);
    arrow.lineTo(car.x() + chevron * 0.75, car.y() + chevron * 0.8);
    arrow.lineTo(car.x(), car.y() + chevron * 0.35);
    arrow.lineTo(car.x() - chevron * 0.75, car.y() + chevron * 0.8);
    arrow.closeSubpath();
    // The white outline sets the chevron off from the route, which is black in monochrome just as
    // the chevron is.
    painter.setPen(hardPen(ink::white, 3 * u));
    painter.setBrush(pick(scene, ink::blue, ink::black));
    painter.drawPath(arrow);

    // Speed limit sign and current speed.
    const qreal signRadius = 17 * u;
    // Placed from the lower left corner of the map; the speed box takes its place from the sign,
    // so the two move together.
    const QPointF signCentre(signRadius + 6 * u, mapArea.bottom() - signRadius - 6 * u);
    painter.setPen(hardPen(pick(scene, ink::red, ink::black), 5 * u));
    painter.setBrush(ink::white);
    painter.drawEllipse(signCentre, signRadius, signRadius);
    painter.setPen(ink::black);
    painter.setFont(makeFont(Face::SansBold, int(14 * u)));
    drawCentredText(painter, signCentre, QStringLiteral("50"));
    const QRectF speedBox(signCentre.x() + signRadius + 4 * u, signCentre.y() - 10 * u, 62 * u, 20 * u);
    painter.setPen(hardPen(ink::black, 1));
    painter.setBrush(ink::white);
    painter.drawRect(speedBox);
    painter.setFont(makeFont(Face::SansBold, int(12 * u)));
    painter.drawText(speedBox, Qt::AlignCenter, QStringLiteral("48 km/h"));
    drawNorthArrow(painter, QPointF(w - 15 * u, mapArea.bottom() - 22 * u), 10 * u);
    // Lifts the clip on the map band. Without this the bars painted next would not appear.
    painter.restore();

    // Status bar.
    painter.fillRect(QRectF(0, 0, w, statusHeight), ink::black);
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, int(12 * u)));
    painter.drawText(QRectF(6 * u, 0, w, statusHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("14:27"));
    for (int i = 0; i < 4; ++i) {
        // The bars share a foot at 0.8 of the status height and grow by 0.15 each, up to 0.6 for
        // the fourth.
        const qreal barH = (i + 1) * statusHeight * 0.15;
        painter.fillRect(QRectF(w * 0.62 + i * 5 * u, statusHeight * 0.8 - barH, 3 * u, barH),
                         pick(scene, ink::green, ink::white));
    }
    painter.drawText(QRectF(w * 0.62 + 22 * u, 0, 40 * u, statusHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("GPS"));
    const QRectF battery(w - 30 * u, statusHeight * 0.28, 20 * u, statusHeight * 0.44);
    painter.setPen(hardPen(ink::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(battery);
    painter.fillRect(QRectF(battery.right() + 1, battery.center().y() - 2 * u, 2 * u, 4 * u), ink::white);
    // The fill stops short of the right side by 30% of the case's width, which shows a partly used
    // battery.
    painter.fillRect(battery.adjusted(2, 2, -battery.width() * 0.3, -1), pick(scene, ink::green, ink::white));

    // Next manoeuvre: a right-turn arrow, the distance and the street.
    const QRectF panel(0, statusHeight, w, panelBottom - statusHeight);
    painter.fillRect(panel, pick(scene, ink::blue, ink::black));
    const qreal box = panel.height() * 0.78;
    const QRectF arrowBox(10 * u, panel.center().y() - box / 2, box, box);
    // Traced as one outline: up the left side of the stem, round the outer bend, along the shaft
    // to the head, then back along the underside. The shaft spans 0.22 to 0.42 of the box, so it
    // is centred on the arrow tip at 0.32.
    QPainterPath turnArrow;
    const qreal shaft = box * 0.2;
    const qreal stemX = arrowBox.left() + box * 0.3;
    turnArrow.moveTo(stemX - shaft / 2, arrowBox.bottom());
    turnArrow.lineTo(stemX - shaft / 2, arrowBox.top() + box * 0.35);
    turnArrow.quadTo(stemX - shaft / 2, arrowBox.top() + box * 0.22, stemX + shaft, arrowBox.top() + box * 0.22);
    turnArrow.lineTo(arrowBox.right() - box * 0.3, arrowBox.top() + box * 0.22);
    turnArrow.lineTo(arrowBox.right() - box * 0.3, arrowBox.top());
    turnArrow.lineTo(arrowBox.right(), arrowBox.top() + box * 0.32);
    turnArrow.lineTo(arrowBox.right() - box * 0.3, arrowBox.top() + box * 0.64);
    turnArrow.lineTo(arrowBox.right() - box * 0.3, arrowBox.top() + box * 0.42);
    turnArrow.lineTo(stemX + shaft * 1.3, arrowBox.top() + box * 0.42);
    turnArrow.quadTo(stemX + shaft / 2, arrowBox.top() + box * 0.42, stemX + shaft / 2, arrowBox.top() + box * 0.5);
    turnArrow.lineTo(stemX + shaft / 2, arrowBox.bottom());
    turnArrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::white);
    painter.drawPath(turnArrow);
    const QRectF textArea(arrowBox.right() + 10 * u, panel.top(), w - arrowBox.right() - 14 * u, panel.height());
    painter.setPen(ink::white);
    painter.setFont(makeFont(Face::SansBold, int(34 * u)));
    // The panel is split at about 62% of its height: the distance sits on that line and the street
    // name hangs just below it, so the gap between them does not depend on the font heights.
    painter.drawText(textArea.adjusted(0, 0, 0, -panel.height() * 0.38), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("350 m"));
    // Fitted to the width left beside the arrow, because the street name is longer than the
    // distance.
    painter.setFont(fitFont(Face::Sans, QStringLiteral("Harbour Rd"), textArea.width(), int(16 * u)));
    painter.drawText(textArea.adjusted(0, panel.height() * 0.64, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Harbour Rd"));

    // Trip summary.
    const QRectF footer(0, footerTop, w, h - footerTop);
    painter.fillRect(footer, ink::white);
    painter.fillRect(QRectF(0, footerTop, w, 2), ink::black);
    // Parallel to the units below; an index pairs a value with its unit, so both lists must keep
    // the same order and length.
    const QString values[] = {QStringLiteral("14:52"), QStringLiteral("12.4"), QStringLiteral("25")};
    const QString units[] = {QStringLiteral("arrival"), QStringLiteral("km"), QStringLiteral("min")};
    for (int i = 0; i < 3; ++i) {
        // Dividing by 3.0 keeps fractions, so the cells fill the width exactly. The cells start 2
        // pixels down to stay clear of the black line on top.
        const QRectF cell(w * i / 3.0, footerTop + 2, w / 3.0, footer.height() - 2);
        // Dividers stand on the left edge of a cell, so the first cell has none.
        if (i > 0)
            painter.fillRect(QRectF(cell.left(), cell.top() + 6 * u, 1, cell.height() - 12 * u), ink::black);
        painter.setPen(pick(scene, ink::blue, ink::black));
        painter.setFont(makeFont(Face::SansBold, int(21 * u)));
        painter.drawText(cell.adjusted(0, 0, 0, -cell.height() * 0.38), Qt::AlignHCenter | Qt::AlignBottom, values[i]);
        painter.setPen(ink::black);
        painter.setFont(makeFont(Face::Sans, int(11 * u)));
        painter.drawText(cell.adjusted(0, cell.height() * 0.64, 0, 0), Qt::AlignHCenter | Qt::AlignTop, units[i]);
    }
}
