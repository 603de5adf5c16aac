#ifndef SIMKIT_H
#define SIMKIT_H

#include "panelstream.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <string>

class PortWatcher;
class PtyServer;
class QFile;
class SimBoard;

// The simulated kit on the desk: a board served on a pseudo-terminal, and
// what happens around it. It powers the board up when it starts; after "\eb",
// when it is restarted and when another panel is put on, it drops the
// connection and comes back a little later, powered up again, on a new port.
// It can be unplugged and plugged in again. It keeps an optional link to the
// current port (removed however the program ends, short of SIGKILL), writes an
// optional screenshot of what a person sees after every change and an
// optional record of every byte it receives, and notes whether a controller
// has the port open.
//
// A person holds the kit in a view (PanelStream::View): by default upright
// for a landscape panel whose factory pictures are portrait, else in the
// panel's own orientation.
class SimKit : public QObject
{
    Q_OBJECT

public:
    // How long a restarting board stays away before it shows up again.
    static constexpr int DefaultRestartDelayMs = 1000;

    explicit SimKit(QObject *parent = nullptr);
    ~SimKit() override;

    SimBoard *board() const { return m_board; }
    PtyServer *server() const { return m_server; }

    // A symbolic link kept at path to the current port; removed when the kit
    // is destroyed. Empty for none. False, with errorString() set and no link
    // kept, when path is there but no symbolic link, or no link can be made
    // there (its folder is missing or cannot be written).
    bool setLink(const QString &path);
    QString link() const { return m_link; }

    // A PNG file that always holds what a person sees (screenAsSeen()).
    void setScreenshotFile(const QString &path);
    // A file that gets every byte the kit receives, in order, as it comes,
    // across restarts; made anew here. False, with errorString() set, when it
    // cannot be written. Empty for none.
    bool setRecordFile(const QString &path);

    void setRestartDelay(int ms) { m_restartDelayMs = ms; }

    // Whether the board starts (and a panel put on comes) fresh from the
    // factory, with the panel's factory pictures in its slots and its
    // slideshow, rather than empty. Off until set.
    void setFactoryFresh(bool fresh) { m_factoryFresh = fresh; }
    bool isFactoryFresh() const { return m_factoryFresh; }

    // Powers the board up and serves it on a new terminal. False, with
    // errorString() set, when no terminal could be had.
    bool start();
    bool isServing() const;
    bool isRestarting() const { return m_restarting; }
    QString portName() const;
    QString errorString() const { return m_errorString; }

    // Whether a controller has the port open; isControllerKnown() is false
    // where that cannot be told.
    bool isControllerConnected() const;
    bool isControllerKnown() const;

    // Restarts the kit as when its power is cut and comes back: the
    // connection drops and the board powers up on a new port a little later.
    // Does nothing while it is unplugged or restarting.
    void powerCycle();
    // Pulls the kit's cable: the port and the link go away, and with them
    // the board's power. Plugging it in powers the board up on a new port; false, with
    // errorString() set, when no terminal could be had.
    void unplug();
    bool plugIn();
    bool isPlugged() const { return !m_unplugged; }

    // Puts another panel model on the kit, as if the panel was swapped: the
    // connection drops and the kit comes back with that panel on a new port.
    // False, with nothing changed, for a name that is not a known model.
    bool swapPanel(const QString &model);

    // How the kit is held; setView() keeps the view when another panel is
    // put on, else each panel comes in its default view.
    PanelStream::View view() const;
    void setView(PanelStream::View view);
    static PanelStream::View defaultView(const QString &model);

    // The panel's screen as a person holding the kit in its view sees it,
    // one pixel per panel pixel.
    QImage screenAsSeen() const;
    bool saveScreen(const QString &fileName) const;

signals:
    // Serving on a new port (at the start and after every restart).
    void serving(const QString &port);
    // The connection was dropped for a restart; why, in words.
    void restarting(const QString &reason);
    // The kit could not come back after a restart.
    void failed(const QString &message);
    // Something went wrong that does not stop the kit (link, screenshot).
    void warning(const QString &message);
    void controllerChanged(bool connected);
    // Unplugged or plugged in.
    void plugChanged(bool plugged);
    void viewChanged(PanelStream::View view);

private:
    bool serve();
    void restart(const QString &reason, const QString &model = QString());
    void takePendingModel();
    void setLinkKept(const QString &path);
    void writeScreenshot();
    void record(const QByteArray &bytes);

    PtyServer *m_server;
    SimBoard *m_board;
    PortWatcher *m_watcher;
    QString m_link;
    std::string m_keptLink;   // the link as last pointed at a port, encoded
    QString m_screenshotFile;
    QFile *m_record = nullptr;
    QString m_errorString;
    QString m_pendingModel;
    int m_restartDelayMs = DefaultRestartDelayMs;
    bool m_restarting = false;
    bool m_unplugged = false;
    bool m_factoryFresh = false;
    bool m_viewChosen = false;
    PanelStream::View m_view = PanelStream::View::Portrait;
    mutable QString m_defaultViewModel;   // the panel whose default view is known
    mutable PanelStream::View m_defaultView = PanelStream::View::Portrait;
    // Counts unplugs and plug-ins: a restart under way from before one of
    // them does not come back.
    int m_plugEpoch = 0;
};

#endif // SIMKIT_H
