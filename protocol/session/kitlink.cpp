#include "kitlink.h"

#include "portaccess.h"

KitLink::KitLink(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &KitLink::readyRead);
    connect(m_port, &QSerialPort::bytesWritten, this, [this] { emit progress(bytesSent()); });
    connect(m_port, &QSerialPort::aboutToClose, this, &KitLink::closing);
    // Direct, on the port itself: the loss must be seen inside the serial
    // port's own blocking waits, and before anything else runs.
    connect(m_port, &QSerialPort::errorOccurred, m_port,
            [this](QSerialPort::SerialPortError error) { handleError(error); },
            Qt::DirectConnection);
}

KitLink::~KitLink()
{
    // Nobody is left to hear of it.
    blockSignals(true);
    close();
}

bool KitLink::open(const QString &portName)
{
    m_port->setPortName(portName);
    m_reader.clear();
    m_lost = false;
    m_bytesQueued = 0;
    m_unsent = 0;
    m_openError = QSerialPort::NoError;
    m_errorString.clear();
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_openError = m_port->error();
        m_errorString = PortAccess::openFailureReason(portName, m_openError, m_port->errorString());
        return false;
    }
    return true;
}

void KitLink::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_bytesQueued += bytes.size();
    if (!m_port->isOpen() || m_port->write(bytes) != bytes.size())
        m_unsent += bytes.size();
}

void KitLink::feed(const QByteArray &bytes)
{
    m_reader.append(bytes);
}

bool KitLink::takeAnswer(QByteArray *key, QByteArray *value)
{
    if (m_port->isOpen() && m_port->bytesAvailable() > 0)
        m_reader.append(m_port->readAll());
    return m_reader.takeAnswer(key, value);
}

bool KitLink::close()
{
    bool drained = true;
    if (m_port->isOpen()) {
        drained = PortAccess::drain(m_port);
        m_unsent += m_port->bytesToWrite();
        m_port->close();
    }
    m_reader.clear();
    // A kit lost on the way took with it what had not left by then.
    if (m_lost)
        return m_unsent == 0;
    return drained;
}

void KitLink::closeAtOnce()
{
    if (!m_port->isOpen())
        return;
    m_unsent += m_port->bytesToWrite();
    m_port->close();
    m_reader.clear();
}

qint64 KitLink::bytesSent() const
{
    if (m_port->isOpen())
        return m_bytesQueued - m_unsent - m_port->bytesToWrite();
    return m_bytesQueued - m_unsent;
}

void KitLink::handleError(QSerialPort::SerialPortError error)
{
    // A hung-up tty (a kit pulled out) shows up as a read error that repeats
    // for as long as the port stays open: the device is gone all the same.
    if (!PortAccess::isDeviceLost(error) || !m_port->isOpen())
        return;
    // Closing throws the queue away: count it first.
    m_unsent += m_port->bytesToWrite();
    m_lost = true;
    m_port->close();
    m_reader.clear();
    emit lost();
}
