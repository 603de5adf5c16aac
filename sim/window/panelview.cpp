#include "panelview.h"

#include "tavikcommands.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace {

const QColor Frame(0x16, 0x19, 0x1c);
const QColor FrameEdge(0x34, 0x38, 0x3c);
// The edge of the panel's glass, which sets the screen off from the frame.
const QColor Glass(0x50, 0x56, 0x5d);
// A warm white LED seen through the light guide.
const QColor Glow(255, 242, 210);

// The board's range of currents, in microamperes.
constexpr int MinCurrent = int(TavikCommands::MinCurrentMilliamps * 1000);
constexpr int MaxCurrent = int(TavikCommands::MaxCurrentMilliamps * 1000);

} // namespace

const QColor PanelView::ReflectiveLight(0xc8, 0xcc, 0xc3);
const QColor PanelView::ReflectiveDark(0x2a, 0x2d, 0x30);

PanelView::PanelView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PanelView::setScreen(const QImage &screen, bool isRGB)
{
    const bool resized = screen.size() != m_screen.size();
    m_screen = screen;
    m_isRGB = isRGB;
    m_zoomedStale = true;
    if (resized)
        updateGeometry();
    update();
}

void PanelView::setZoom(int zoom)
{
    if (zoom < 1 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    m_zoomedStale = true;
    updateGeometry();
    update();
}

void PanelView::setLight(bool on, int microamperes)
{
    if (on == m_lightOn && microamperes == m_current)
        return;
    m_lightOn = on;
    m_current = microamperes;
    update();
}

QRect PanelView::screenRect() const
{
    return QRect(FrameWidth, FrameWidth, m_screen.width() * m_zoom, m_screen.height() * m_zoom);
}

QSize PanelView::sizeHint() const
{
    return screenRect().size() + QSize(2 * FrameWidth, 2 * FrameWidth);
}

// Each panel pixel becomes a zoom x zoom square of its look, copied byte for
// byte: no scaling filter ever touches it.
void PanelView::rebuild()
{
    m_zoomedStale = false;
    const int width = m_screen.width();
    const int height = m_screen.height();
    m_zoomed = QImage(width * m_zoom, height * m_zoom, QImage::Format_RGB32);
    if (m_screen.isNull())
        return;
    const QImage source = m_screen.convertToFormat(QImage::Format_RGB32);
    const QRgb light = ReflectiveLight.rgb();
    const QRgb dark = ReflectiveDark.rgb();
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(m_zoomed.scanLine(y * m_zoom));
        for (int x = 0; x < width; ++x) {
            QRgb look = in[x];
            if (!m_isRGB)
                look = qGreen(look) > 127 ? light : dark;
            for (int i = 0; i < m_zoom; ++i)
                out[x * m_zoom + i] = look;
        }
        for (int i = 1; i < m_zoom; ++i)
            std::memcpy(m_zoomed.scanLine(y * m_zoom + i), out, size_t(m_zoomed.bytesPerLine()));
    }
}

double PanelView::glowStrength() const
{
    if (!m_lightOn)
        return 0.0;
    const int current = qBound(MinCurrent, m_current, MaxCurrent);
    // Faint but visible at the lowest current, full at the highest.
    return 0.12 + 0.88 * (current - MinCurrent) / double(MaxCurrent - MinCurrent);
}

void PanelView::paintEvent(QPaintEvent *)
{
    if (m_zoomedStale)
        rebuild();
    QPainter painter(this);
    painter.fillRect(rect(), Frame);
    painter.setPen(FrameEdge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect screen = screenRect();
    painter.fillRect(screen.adjusted(-2, -2, 2, 2), Glass);
    const double strength = glowStrength();
    if (strength > 0.0) {
        // The light spills from under the screen's edges into the frame.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int steps = FrameWidth - 4;
        for (int i = steps; i >= 1; --i) {
            QColor colour = Glow;
            const double fade = 1.0 - double(i) / (steps + 1);
            colour.setAlphaF(qBound(0.0, strength * fade * fade * 0.35, 1.0));
            painter.setBrush(colour);
            painter.drawRoundedRect(QRectF(screen).adjusted(-i, -i, i, i), i, i);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    painter.drawImage(screen.topLeft(), m_zoomed);
}
