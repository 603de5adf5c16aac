#ifndef SIMKIT_H
#define SIMKIT_H

#include <QImage>
#include <QObject>
#include <QString>

class PortWatcher;
class PtyServer;
class SimBoard;

// The simulated kit on the desk: a board served on a pseudo-terminal, and
// what happens around it. It powers the board up when it starts; after "\eb",
// and when another panel is put on, it drops the connection and comes back a
// little later, powered up again, on a new port. It keeps an optional link to
// the current port, writes an optional screenshot of what a person sees after
// every change, and notes whether a controller has the port open.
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
    // is destroyed. Empty for none.
    void setLink(const QString &path) { m_link = path; }
    QString link() const { return m_link; }

    // A PNG file that always holds what a person sees (screenAsSeen()).
    void setScreenshotFile(const QString &path);

    void setRestartDelay(int ms) { m_restartDelayMs = ms; }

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

    // Puts another panel model on the kit, as if the panel was swapped: the
    // connection drops and the kit comes back with that panel on a new port.
    // False, with nothing changed, for a name that is not a known model.
    bool swapPanel(const QString &model);

    // The panel's screen as a person sees it, at the panel's size.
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

private:
    bool serve();
    void restart(const QString &reason, const QString &model = QString());
    void takePendingModel();
    void writeScreenshot();

    PtyServer *m_server;
    SimBoard *m_board;
    PortWatcher *m_watcher;
    QString m_link;
    QString m_screenshotFile;
    QString m_errorString;
    QString m_pendingModel;
    int m_restartDelayMs = DefaultRestartDelayMs;
    bool m_restarting = false;
};

#endif // SIMKIT_H
