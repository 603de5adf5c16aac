#ifndef PTYSERVER_H
#define PTYSERVER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class SimBoard;

// Serves a SimBoard on a pseudo-terminal, so that a serial port opened on the
// terminal's slave side talks to the simulated board as to a plugged-in kit.
// Everything runs on the event loop of the server's thread.
//
// While serving, the server keeps the slave side open itself as well: with no
// slave open, the master side reports a hang-up without end, and a controller
// that closes and reopens its port would leave the server spinning meanwhile.
class PtyServer : public QObject
{
    Q_OBJECT

public:
    explicit PtyServer(QObject *parent = nullptr);
    ~PtyServer() override;

    // Opens a new pseudo-terminal and serves the board on it. Returns false,
    // with errorString() set, when no terminal could be had. Starting while
    // serving keeps the current terminal and returns true.
    bool start();
    bool isServing() const { return m_master >= 0; }
    QString errorString() const { return m_errorString; }

    // Path of the slave side, for instance "/dev/pts/7"; empty when not serving.
    QString portName() const { return m_portName; }

    // The board; it lives as long as the server and keeps its state across
    // hang-ups and restarts.
    SimBoard *board() const { return m_board; }

    // Closes the terminal, as when the kit is pulled out: the controller's port
    // reports the device as lost. Output not yet delivered is dropped.
    void hangUp();

    // Sends bytes to the controller as if the board had sent them.
    void sendRaw(const QByteArray &bytes);

signals:
    // Bytes from the controller, as they come, before the board takes them.
    void bytesArrived(const QByteArray &bytes);
    // Bytes from the controller were handed to the board and its answer queued.
    void dataProcessed();
    // The board received "\eb".
    void resetRequested();

private:
    void readMaster();
    void writeMaster();
    void fail(const QString &what);

    SimBoard *m_board = nullptr;
    int m_master = -1;
    int m_slave = -1;
    QString m_portName;
    QString m_errorString;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_output;   // answers not yet taken by the terminal
};

#endif // PTYSERVER_H
