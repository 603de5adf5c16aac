#ifndef SIMWINDOW_H
#define SIMWINDOW_H

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class PanelView;
class SimKit;

// The simulated kit as it sits on the desk: its panel live, the front light,
// and a status of the port, the controller, the board and the last command.
// Its menus restart, unplug and plug in the kit, put another panel on it,
// change the zoom, turn the view and save the screen.
class SimWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 8;
    // The zoom of a window that was given none and has no screen to fit.
    static constexpr int DefaultZoom = 2;

    explicit SimWindow(SimKit *kit, QWidget *parent = nullptr);

    // A zoom given here (or chosen in the View menu) is kept whatever the
    // panel and the view. Until then the window takes the largest zoom with
    // which it fits the screen's available area (its frame included, once the
    // window system tells it), and takes it anew after every change of the
    // panel, the view or the screen.
    void setZoom(int zoom);
    int zoom() const;
    bool isZoomChosen() const { return m_zoomChosen; }

    // Writes what the panel shows, as a person sees it, at the panel's size.
    bool saveScreen(const QString &fileName);

    PanelView *panelView() const { return m_view; }

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    void saveScreenAs();
    void buildMenus();
    void showScreen();
    void showLight();
    void showPlug();
    void showStatus();
    void showZoom(int zoom);
    int zoomThatFits();
    QSize contentsSizeHint();
    void fitToContents();

    SimKit *m_kit;
    PanelView *m_view;
    QLabel *m_status;
    QActionGroup *m_panels;
    QActionGroup *m_zooms;
    QAction *m_restart = nullptr;
    QAction *m_plug = nullptr;
    bool m_zoomChosen = false;
};

#endif // SIMWINDOW_H
