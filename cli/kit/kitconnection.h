#ifndef KITCONNECTION_H
#define KITCONNECTION_H

#include "answerreader.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>

// A connection to one kit for a single command: unlike the window's session
// it sends nothing of its own when it opens, waits for the answers it asks
// for, and lets go of the port only once every byte has left.
class KitConnection : public QObject
{
    Q_OBJECT

public:
    explicit KitConnection(QObject *parent = nullptr);
    ~KitConnection() override;

    // Opens the port as given to the serial port. On failure errorString()
    // holds the reason (PortAccess::openFailureReason) and openError() its kind.
    bool open(const QString &portName);
    QString errorString() const { return m_errorString; }
    QSerialPort::SerialPortError openError() const { return m_openError; }

    // One write per command, as the window writes them.
    void send(const QByteArray &bytes);

    // Sends the queries and waits until an answer has come for every key, at
    // most timeoutMs. Answers from before the queries do not count.
    bool ask(const QByteArrayList &queries, const QByteArrayList &keys, int timeoutMs);
    // The last value that came for the key.
    QByteArray answer(const QByteArray &key) const { return m_answers.value(key); }

    // Waits until every byte sent has left the port, for as long as bytes keep
    // moving. False when the kit was lost first or stopped taking bytes.
    bool waitUntilSent();

    // Waits for the rest of the output (the window's bounded wait before a
    // deliberate close) and closes. True when every byte has left.
    bool close();
    // Closes without waiting: what is still queued is thrown away, and a wait
    // under way ends.
    void closeAtOnce();

    // The kit went away (unplugged, reset) while the port was open.
    bool isLost() const { return m_lost; }

    // Bytes handed over so far, and those of them that have left the port.
    qint64 bytesQueued() const { return m_bytesQueued; }
    qint64 bytesSent() const;

    // Lets queued bytes move and answers come in, without waiting.
    void processEvents();

signals:
    // More bytes have left the port: the total so far.
    void progress(qint64 sent);
    // The kit went away while the port was open.
    void lost();

private:
    void readAnswers();
    void handleError(QSerialPort::SerialPortError error);
    // Runs the event loop until done() holds, the kit is lost or timeoutMs has
    // passed without any event that wakes it making done() true.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);

    QSerialPort m_port;
    AnswerReader m_reader;
    QHash<QByteArray, QByteArray> m_answers;
    QString m_errorString;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    bool m_lost = false;
    // Bytes handed over that had not left when the kit was lost or the port
    // was closed at once.
    qint64 m_unsentAtLoss = 0;
    qint64 m_bytesQueued = 0;
};

#endif // KITCONNECTION_H
