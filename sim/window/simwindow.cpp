#include "simwindow.h"

#include "panelview.h"
#include "ptyserver.h"
#include "simboard.h"
#include "simkit.h"
#include "tavikcommands.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// "LS027B7DH01 (400 x 240, monochrome)", in the panel menu and the status.
QString panelText(const QString &model, const ModelInfo &panel)
{
    return SimWindow::tr("%1 (%2 x %3, %4)")
            .arg(model)
            .arg(panel.width)
            .arg(panel.height)
            .arg(panel.isRGB ? SimWindow::tr("colour") : SimWindow::tr("monochrome"));
}

} // namespace

SimWindow::SimWindow(SimKit *kit, QWidget *parent)
    : QMainWindow(parent)
    , m_kit(kit)
    , m_view(new PanelView)
    , m_status(new QLabel)
    , m_panels(new QActionGroup(this))
    , m_zooms(new QActionGroup(this))
{
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->addWidget(m_view, 0, Qt::AlignHCenter);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_status);
    setCentralWidget(central);
    buildMenus();
    // The window sizes itself to its contents (fitToContents()) and leaves
    // the user free to resize it; it sets no size limits of its own.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    SimBoard *board = m_kit->board();
    connect(board, &SimBoard::screenChanged, this, [this] {
        // The status first: a panel of another size fits the window to both.
        showStatus();
        showLight();
        showScreen();
    });
    connect(board, &SimBoard::commandReceived, this, [this] {
        showLight();
        showStatus();
    });
    connect(m_kit->server(), &PtyServer::dataProcessed, this, &SimWindow::showStatus);
    connect(m_kit, &SimKit::serving, this, &SimWindow::showStatus);
    connect(m_kit, &SimKit::restarting, this, &SimWindow::showStatus);
    connect(m_kit, &SimKit::controllerChanged, this, &SimWindow::showStatus);
    connect(m_kit, &SimKit::viewChanged, this, &SimWindow::showScreen);
    connect(m_kit, &SimKit::plugChanged, this, [this] {
        showPlug();
        showLight();
        showStatus();
    });

    showScreen();
    showPlug();
    showLight();
    showStatus();
    showZoom(zoomThatFits());
}

void SimWindow::buildMenus()
{
    QMenu *kitMenu = menuBar()->addMenu(tr("&Kit"));
    QAction *save = kitMenu->addAction(tr("Save screen as PNG..."));
    save->setObjectName(QStringLiteral("action_SaveScreen"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &SimWindow::saveScreenAs);
    kitMenu->addSeparator();
    // The power and the cable, as on the desk: the board starts up (and plays
    // its slideshow) when its power comes back.
    m_restart = kitMenu->addAction(tr("Restart"));
    m_restart->setObjectName(QStringLiteral("action_Restart"));
    // Ctrl+R turns the view.
    m_restart->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_restart, &QAction::triggered, m_kit, &SimKit::powerCycle);
    m_plug = kitMenu->addAction(tr("Unplug"));
    m_plug->setObjectName(QStringLiteral("action_Plug"));
    connect(m_plug, &QAction::triggered, this, [this] {
        if (!m_kit->isPlugged()) {
            if (!m_kit->plugIn())
                QMessageBox::warning(this, tr("Plug in"), m_kit->errorString());
            return;
        }
        m_kit->unplug();
    });
    kitMenu->addSeparator();
    QAction *quit = kitMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // Putting another panel on restarts the kit with it.
    QMenu *panelMenu = menuBar()->addMenu(tr("&Panel"));
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        QAction *action = panelMenu->addAction(panelText(it.key(), it.value()));
        action->setObjectName(QStringLiteral("action_Panel_%1").arg(it.key()));
        action->setData(it.key());
        action->setCheckable(true);
        m_panels->addAction(action);
    }
    connect(m_panels, &QActionGroup::triggered, this, [this](QAction *action) {
        const QString model = action->data().toString();
        if (model != m_kit->board()->modelName())
            m_kit->swapPanel(model);
    });

    QMenu *viewMenu = menuBar()->addMenu(tr("&View"));
    QAction *zoomIn = viewMenu->addAction(tr("Zoom &In"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, this, [this] { setZoom(zoom() + 1); });
    QAction *zoomOut = viewMenu->addAction(tr("Zoom &Out"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { setZoom(zoom() - 1); });
    viewMenu->addSeparator();
    for (int zoom = MinZoom; zoom <= MaxZoom; ++zoom) {
        QAction *action = viewMenu->addAction(tr("%1x").arg(zoom));
        action->setObjectName(QStringLiteral("action_Zoom%1").arg(zoom));
        action->setData(zoom);
        action->setCheckable(true);
        action->setChecked(zoom == m_view->zoom());
        m_zooms->addAction(action);
    }
    connect(m_zooms, &QActionGroup::triggered, this,
            [this](QAction *action) { setZoom(action->data().toInt()); });
    viewMenu->addSeparator();
    // Holds the kit the other way: upright or on its side.
    QAction *turn = viewMenu->addAction(tr("Turn view"));
    turn->setObjectName(QStringLiteral("action_TurnView"));
    turn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(turn, &QAction::triggered, this, [this] {
        m_kit->setView(m_kit->view() == PanelStream::View::Portrait ? PanelStream::View::Landscape
                                                                     : PanelStream::View::Portrait);
    });
}

void SimWindow::setZoom(int zoom)
{
    m_zoomChosen = true;
    showZoom(zoom);
}

void SimWindow::showZoom(int zoom)
{
    zoom = qBound(int(MinZoom), zoom, int(MaxZoom));
    m_view->setZoom(zoom);
    for (QAction *action : m_zooms->actions())
        action->setChecked(action->data().toInt() == zoom);
    fitToContents();
}

int SimWindow::zoomThatFits()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return DefaultZoom;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize room = screen->availableGeometry().size()
            - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Tried on the view itself: the status may be wider than the panel.
    const int shown = m_view->zoom();
    int fitting = MinZoom;
    for (int zoom = MaxZoom; zoom > MinZoom; --zoom) {
        m_view->setZoom(zoom);
        const QSize wanted = contentsSizeHint();
        if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
            fitting = zoom;
            break;
        }
    }
    m_view->setZoom(shown);
    return fitting;
}

void SimWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window system tells the frame, and another screen has another
    // size, only once the window is on the screen.
    if (!m_zoomChosen && isVisible()) {
        const int fitting = zoomThatFits();
        if (fitting != zoom())
            showZoom(fitting);
    }
}

int SimWindow::zoom() const
{
    return m_view->zoom();
}

bool SimWindow::saveScreen(const QString &fileName)
{
    return m_kit->saveScreen(fileName);
}

void SimWindow::saveScreenAs()
{
    QString fileName = QFileDialog::getSaveFileName(this, tr("Save screen as PNG"),
                                                    QStringLiteral("pelta-screen.png"),
                                                    tr("PNG images (*.png)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    if (!saveScreen(fileName))
        QMessageBox::warning(this, tr("Save screen as PNG"), tr("Cannot write %1.").arg(fileName));
}

void SimWindow::showScreen()
{
    const SimBoard *board = m_kit->board();
    const QSize before = m_view->sizeHint();
    m_view->setScreen(m_kit->screenAsSeen(), board->model().isRGB);
    for (QAction *action : m_panels->actions())
        action->setChecked(action->data().toString() == board->modelName());
    setWindowTitle(tr("Pelta dev kit (simulated) - %1").arg(board->modelName()));
    if (m_view->sizeHint() == before)
        return;
    // Another panel or view.
    if (m_zoomChosen)
        fitToContents();
    else
        showZoom(zoomThatFits());
}

void SimWindow::showLight()
{
    const SimBoard *board = m_kit->board();
    // Unplugged, the board has no power for the light.
    m_view->setLight(board->isLedOn() && m_kit->isPlugged(), board->liveCurrent());
}

void SimWindow::showPlug()
{
    const bool plugged = m_kit->isPlugged();
    m_plug->setText(plugged ? tr("Unplug") : tr("Plug in"));
    m_plug->setShortcut(plugged ? QKeySequence(Qt::CTRL | Qt::Key_U) : QKeySequence(Qt::CTRL | Qt::Key_P));
    m_restart->setEnabled(plugged);
}

void SimWindow::showStatus()
{
    const SimBoard *board = m_kit->board();
    QStringList lines;

    if (m_kit->isServing()) {
        QString port = tr("Port %1").arg(m_kit->portName());
        if (!m_kit->link().isEmpty())
            port += tr(" (link %1)").arg(m_kit->link());
        lines << port;
    } else if (!m_kit->isPlugged()) {
        lines << tr("Unplugged: no port");
    } else {
        lines << (m_kit->isRestarting() ? tr("Restarting: no port") : tr("No port"));
    }

    const bool serving = m_kit->isServing();
    QString controller = tr("No controller connected");
    if (serving && !m_kit->isControllerKnown())
        controller = tr("Controller: cannot tell");
    else if (serving && m_kit->isControllerConnected())
        controller = tr("Controller connected");
    lines << controller + tr(" · %1 bytes received").arg(board->bytesReceived());

    lines << tr("Panel %1 · firmware %2")
                     .arg(panelText(board->modelName(), board->model()), board->firmwareVersion());

    QString light = board->isLedOn()
            ? tr("LED on at %1 mA").arg(board->liveCurrent() / 1000.0)
            : tr("LED off");
    const double delay = board->defaultDelay() * TavikCommands::SecondsPerTick;
    const QString slides = board->slideCount() == 1
            ? tr("1 slide, %1 s").arg(delay)
            : tr("%1 slides, %2 s each").arg(board->slideCount()).arg(delay);
    lines << slides + tr(" · ") + light;

    lines << (board->lastCommand().isEmpty()
                      ? tr("No command yet")
                      : tr("Last command: %1").arg(board->lastCommand()));
    m_status->setText(lines.join(QLatin1Char('\n')));
    // Longer texts widen the window rather than being cut off.
    const QSize wanted = size().expandedTo(contentsSizeHint());
    if (wanted != size())
        resize(wanted);
}

// The size the contents want now. A layout hears of its widgets' new sizes
// only through the event loop, and the window's layout of the column's only
// after that: asked at once, the window would fit the contents of the step
// before. Hidden widgets, as before the window is first shown, tell their
// layouts nothing at all.
QSize SimWindow::contentsSizeHint()
{
    ensurePolished();
    centralWidget()->layout()->invalidate();
    centralWidget()->updateGeometry();
    layout()->invalidate();
    return sizeHint();
}

void SimWindow::fitToContents()
{
    // Shrinks as well as grows, after the zoom, the panel or the view changed.
    resize(contentsSizeHint());
}
