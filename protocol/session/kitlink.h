#ifndef KITLINK_H
#define KITLINK_H

#include "answerreader.h"
#include "uploadstep.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QVector>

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
    // not take (closed, or failing) count as not sent. Behind steps that
    // wait, it waits too.
    void send(const QByteArray &bytes);
    // A step of an upload, which goes to the port once what is there has
    // left it: so a deliberate close can let the picture on its way finish
    // and drop the steps that have not started, instead of leaving the board
    // in the middle of a picture.
    void sendStep(const UploadStep &step);

    // Takes bytes as if the board had sent them; the port's own go the same way.
    void feed(const QByteArray &bytes);
    // Key and value of the next well-formed answer line that has arrived
    // whole; false when there is none.
    bool takeAnswer(QByteArray *key, QByteArray *value);

    // Waits for the output to drain and closes the port: while bytes move
    // (PortAccess::StallTimeoutMs), at most PortAccess::DrainTimeoutMs, and a
    // step with a picture on its way at most StepTimeoutMs; the steps that
    // have not started by then are dropped, and said so on the standard
    // error. True when every byte has left; after a loss, when every
    // byte handed over had left before it.
    static constexpr int StepTimeoutMs = 30000;
    bool close();
    // Closes without waiting: what is still queued is thrown away.
    void closeAtOnce();

    // The kit went away (unplugged, reset) while the port was open.
    bool isLost() const { return m_lost; }

    // Bytes handed over since the port was opened, those of them that have
    // left it, and those still waiting in its output buffer.
    qint64 bytesQueued() const { return m_bytesQueued; }
    qint64 bytesSent() const;
    qint64 bytesToWrite() const;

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
    // The first waiting step to the port, once the port has no bytes left.
    void startNextStep();
    // Waits while the port's bytes move, as long as a close may wait; true
    // when none are left.
    bool drainPort(const QElapsedTimer &elapsed);
    void dropWaitingSteps(bool tell);

    QSerialPort *m_port;
    AnswerReader m_reader;
    // Steps handed over that have not gone to the port yet, and their bytes.
    QVector<UploadStep> m_waiting;
    qint64 m_waitingBytes = 0;
    // Where the step of the last picture handed to the port ends, in bytes
    // handed over.
    qint64 m_pictureStepEnd = 0;
    // A deliberate close is draining the port: steps start from there only.
    bool m_closing = false;
    QString m_errorString;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    bool m_lost = false;
    qint64 m_bytesQueued = 0;
    // Bytes handed over that never left: refused by the port, or thrown away
    // when the kit was lost or the port closed at once.
    qint64 m_unsent = 0;
};

#endif // KITLINK_H
