#ifndef KITLINK_H
#define KITLINK_H

#include "answerreader.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The one connection to a kit's serial port, for every program: it owns the
// port, cuts what the board sends into answer lines, notices a kit that went
// away while the port was open, counts the bytes handed over and those that
// have left, and lets the output drain before a deliberate close. It neither
// sends nor waits for anything of its own: the window's session and
// peltactl's blocking calls decide that.
class KitLink : public QObject
{
    Q_OBJECT

public:
    explicit KitLink(QObject *parent = nullptr);
    // Lets the output drain, as a deliberate close does.
    ~KitLink() override;

    // Opens the port of that name for reading and writing, with none of its
    // line settings changed. On failure errorString() holds the reason
    // (PortAccess::openFailureReason) and openError() its kind.
    bool open(const QString &portName);
    QString errorString() const { return m_errorString; }
    QSerialPort::SerialPortError openError() const { return m_openError; }
    bool isOpen() const { return m_port->isOpen(); }

    // One write to the port; nothing for empty bytes. Bytes the port does
    // not take (closed, or failing) count as not sent.
    void send(const QByteArray &bytes);

    // Takes bytes as if the board had sent them; the port's own go the same way.
    void feed(const QByteArray &bytes);
    // Key and value of the next well-formed answer line that has arrived
    // whole; false when there is none.
    bool takeAnswer(QByteArray *key, QByteArray *value);

    // Waits for the output to drain (PortAccess::drain) and closes the port.
    // True when every byte has left; after a loss, when every byte handed
    // over had left before it.
    bool close();
    // Closes without waiting: what is still queued is thrown away.
    void closeAtOnce();

    // The kit went away (unplugged, reset) while the port was open.
    bool isLost() const { return m_lost; }

    // Bytes handed over since the port was opened, those of them that have
    // left it, and those still waiting in its output buffer.
    qint64 bytesQueued() const { return m_bytesQueued; }
    qint64 bytesSent() const;
    qint64 bytesToWrite() const { return m_port->bytesToWrite(); }

signals:
    // The board has sent more bytes.
    void readyRead();
    // More bytes have left the port: the total so far.
    void progress(qint64 sent);
    // The kit went away while the port was open; the port is closed.
    void lost();
    // The port is about to close, whatever the reason.
    void closing();

private:
    void handleError(QSerialPort::SerialPortError error);

    QSerialPort *m_port;
    AnswerReader m_reader;
    QString m_errorString;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    bool m_lost = false;
    qint64 m_bytesQueued = 0;
    // Bytes handed over that never left: refused by the port, or thrown away
    // when the kit was lost or the port closed at once.
    qint64 m_unsent = 0;
};

#endif // KITLINK_H
