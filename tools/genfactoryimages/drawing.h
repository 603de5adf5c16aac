#ifndef DRAWING_H
#define DRAWING_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

// What a drawing routine knows about the picture it makes.
struct Scene
{
    int w = 0;
    int h = 0;
    bool colour = false; // may use the eight panel colours, else black, white and greys

    QRectF rect() const { return QRectF(0, 0, w, h); }
    // Layout unit: one pixel of a 240 pixel wide picture.
    qreal u() const { return w / 240.0; }
};

// The eight colours a colour panel shows.
namespace ink {
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor yellow(255, 255, 0);
const QColor blue(0, 0, 255);
const QColor magenta(255, 0, 255);
const QColor cyan(0, 255, 255);
} // namespace ink

// A grey level; the finishing step turns it into an ordered-dither pattern.
inline QColor grey(int level)
{
    return QColor(level, level, level);
}

// In a colour scene the colour, in a monochrome one the stand-in.
inline QColor pick(const Scene &scene, const QColor &colour, const QColor &mono)
{
    return scene.colour ? colour : mono;
}

enum class Face { Sans, SansBold, Condensed, CondensedBold, Mono, MonoBold, Serif, SerifItalic };

// Fonts drawn without smoothing, so glyph edges stay hard.
QFont makeFont(Face face, int pixelSize);
// The largest size up to maxSize at which text is at most maxWidth wide.
QFont fitFont(Face face, const QString &text, qreal maxWidth, int maxSize);

// Painter set up for hard-edged drawing.
void prepare(QPainter &painter);

QPen hardPen(const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine);

void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text);

// The maker's mark, a crescent shield cradling a petal, fitted into a square
// box: the two parts, and both together.
QPainterPath logoCrescent(const QRectF &box);
QPainterPath logoPetal(const QRectF &box);
QPainterPath logoMark(const QRectF &box);
// The centre vein of the mark's petal, for a line across the filled mark.
QLineF logoVein(const QRectF &box);

// Turns every pixel into a panel colour: each channel (monochrome: the grey
// value) is compared with an 8 x 8 ordered-dither threshold, so pure black and
// white stay as they are and grey levels become fine regular patterns.
void finishPanelImage(QImage &image, bool colour);
// Icon pixels: mostly transparent ones become fully transparent, the rest
// opaque black or white.
void finishIcon(QImage &image);

// A small deterministic random source, the same on every machine.
class Random
{
public:
    explicit Random(quint32 seed) : m_state(seed ? seed : 1u) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // A value in [low, high).
    qreal uniform(qreal low, qreal high) { return low + (high - low) * (next() / 4294967296.0); }

private:
    quint32 m_state;
};

#endif // DRAWING_H
