#ifndef PANELVIEW_H
#define PANELVIEW_H

#include <QColor>
#include <QImage>
#include <QWidget>

// The kit's panel as it lies on the desk: the screen at a whole-number zoom,
// every panel pixel a sharp square, inside a dark frame in which the front
// light glows when it is on, the stronger the higher its current.
//
// A colour panel shows its eight colours as they are. A monochrome panel is a
// reflective memory LCD: its lit pixels are a pale silver grey and its dark
// ones a deep grey, as the panel looks in room light.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    // The two looks of a monochrome panel's pixels.
    static const QColor ReflectiveLight;
    static const QColor ReflectiveDark;
    // The frame around the screen, in which the light glows.
    static constexpr int FrameWidth = 28;

    explicit PanelView(QWidget *parent = nullptr);

    // The screen as a person sees it (see PanelStream::asSeen), every
    // channel 0 or 255.
    void setScreen(const QImage &screen, bool isRGB);
    void setZoom(int zoom);
    int zoom() const { return m_zoom; }
    // The front light; the current in microamperes, 1000 to 25000 glows
    // from faint to full.
    void setLight(bool on, int microamperes);
    bool isLightOn() const { return m_lightOn; }

    // Where the screen's pixels are drawn, in the widget's coordinates.
    QRect screenRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    double glowStrength() const;

    QImage m_screen;
    bool m_isRGB = false;
    int m_zoom = 2;
    bool m_lightOn = false;
    int m_current = 0;
    QImage m_zoomed;   // the screen in its look, at the zoom
    // Made anew when it is next drawn: a window that tries zooms to find
    // the one that fits pays nothing for those it does not show.
    bool m_zoomedStale = true;
};

#endif // PANELVIEW_H
