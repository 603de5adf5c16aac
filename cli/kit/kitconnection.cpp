#include "kitconnection.h"

#include "portaccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

KitConnection::KitConnection(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &KitConnection::readAnswers);
    connect(&m_port, &QSerialPort::bytesWritten, this, [this] { emit progress(bytesSent()); });
    // Direct: the loss must be seen inside the serial port's own blocking waits.
    connect(&m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { handleError(error); }, Qt::DirectConnection);
}

KitConnection::~KitConnection()
{
    if (m_port.isOpen())
        close();
}

bool KitConnection::open(const QString &portName)
{
    m_port.setPortName(portName);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openError = m_port.error();
        m_errorString = PortAccess::openFailureReason(portName, m_openError, m_port.errorString());
        return false;
    }
    return true;
}

void KitConnection::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_bytesQueued += bytes.size();
    if (!m_port.isOpen() || m_port.write(bytes) != bytes.size())
        m_unsentAtLoss += bytes.size();
}

bool KitConnection::ask(const QByteArrayList &queries, const QByteArrayList &keys, int timeoutMs)
{
    for (const QByteArray &key : keys)
        m_answers.remove(key);
    for (const QByteArray &query : queries)
        send(query);
    return waitFor(
            [this, &keys] {
                for (const QByteArray &key : keys) {
                    if (!m_answers.contains(key))
                        return false;
                }
                return true;
            },
            timeoutMs);
}

bool KitConnection::waitUntilSent()
{
    while (m_port.isOpen() && m_port.bytesToWrite() > 0) {
        const qint64 before = m_port.bytesToWrite();
        // Bytes that keep moving are worth waiting for; a kit that takes none
        // for the stall time is not.
        if (!waitFor([this, before] { return !m_port.isOpen() || m_port.bytesToWrite() != before; },
                     PortAccess::StallTimeoutMs))
            break;
    }
    emit progress(bytesSent());
    if (m_lost || !m_port.isOpen())
        return m_unsentAtLoss == 0;
    return m_port.bytesToWrite() == 0;
}

bool KitConnection::close()
{
    bool drained = true;
    if (m_port.isOpen()) {
        drained = PortAccess::drain(&m_port);
        m_port.close();
    }
    m_reader.clear();
    if (m_lost)
        return m_unsentAtLoss == 0;
    return drained;
}

void KitConnection::closeAtOnce()
{
    if (!m_port.isOpen())
        return;
    m_unsentAtLoss += m_port.bytesToWrite();
    m_port.close();
    m_reader.clear();
}

qint64 KitConnection::bytesSent() const
{
    if (m_port.isOpen())
        return m_bytesQueued - m_port.bytesToWrite();
    return m_bytesQueued - m_unsentAtLoss;
}

void KitConnection::processEvents()
{
    QCoreApplication::processEvents();
}

void KitConnection::readAnswers()
{
    m_reader.append(m_port.readAll());
    QByteArray key;
    QByteArray value;
    while (m_reader.takeAnswer(&key, &value))
        m_answers.insert(key, value);
}

void KitConnection::handleError(QSerialPort::SerialPortError error)
{
    if (!PortAccess::isDeviceLost(error) || !m_port.isOpen())
        return;
    // Closing throws the queue away: count it first.
    m_unsentAtLoss += m_port.bytesToWrite();
    m_lost = true;
    m_port.close();
    emit lost();
}

bool KitConnection::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (m_lost || !m_port.isOpen() || left <= 0)
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::bytesWritten, &loop, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::errorOccurred, &loop, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
        timer.start(int(left));
        loop.exec();
    }
    return true;
}
