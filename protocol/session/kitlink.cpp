#include "kitlink.h"

#include "portaccess.h"

#include <QDebug>

#include <utility>

KitLink::KitLink(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &KitLink::readyRead);
    connect(m_port, &QSerialPort::bytesWritten, this, [this] {
        if (!m_closing)
            startNextStep();
        emit progress(bytesSent());
    });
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
    m_pictureStepEnd = 0;
    m_openError = QSerialPort::NoError;
    m_errorString.clear();
    if (!PortAccess::open(m_port, QIODevice::ReadWrite)) {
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
    if (!m_waiting.isEmpty()) {
        sendStep(UploadStep::commands({bytes}));
        return;
    }
    m_bytesQueued += bytes.size();
    if (!m_port->isOpen() || m_port->write(bytes) != bytes.size())
        m_unsent += bytes.size();
}

void KitLink::sendStep(const UploadStep &step)
{
    m_bytesQueued += step.size();
    if (!m_port->isOpen()) {
        m_unsent += step.size();
        return;
    }
    m_waiting << step;
    m_waitingBytes += step.size();
    startNextStep();
}

void KitLink::startNextStep()
{
    if (m_waiting.isEmpty() || !m_port->isOpen() || m_port->bytesToWrite() > 0)
        return;
    const UploadStep step = m_waiting.takeFirst();
    const qint64 start = m_bytesQueued - m_waitingBytes;
    m_waitingBytes -= step.size();
    // A picture goes with the commands around it (the store of its slot).
    if (step.hasPicture())
        m_pictureStepEnd = start + step.size();
    for (const QByteArray &bytes : step.writes()) {
        if (!bytes.isEmpty() && m_port->write(bytes) != bytes.size())
            m_unsent += bytes.size();
    }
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
        m_closing = true;
        QElapsedTimer elapsed;
        elapsed.start();
        // Steps go on starting for as long as a close may wait; the rest is
        // dropped.
        while (drainPort(elapsed) && !m_waiting.isEmpty() && elapsed.elapsed() < PortAccess::DrainTimeoutMs)
            startNextStep();
        drained = m_port->isOpen() && m_port->bytesToWrite() == 0 && m_waiting.isEmpty();
        dropWaitingSteps(true);
        if (m_port->isOpen()) {
            m_unsent += m_port->bytesToWrite();
            m_port->close();
        }
        m_closing = false;
    }
    m_reader.clear();
    // A kit lost on the way took with it what had not left by then.
    if (m_lost)
        return m_unsent == 0;
    return drained;
}

bool KitLink::drainPort(const QElapsedTimer &elapsed)
{
    while (m_port->isOpen() && m_port->bytesToWrite() > 0) {
        // A picture on its way is let finish, so that the board does not
        // wait for pixels, for as long as its bytes move.
        const int bound = bytesSent() < m_pictureStepEnd ? StepTimeoutMs : PortAccess::DrainTimeoutMs;
        const qint64 left = bound - elapsed.elapsed();
        if (left <= 0 || !m_port->waitForBytesWritten(int(qMin<qint64>(left, PortAccess::StallTimeoutMs))))
            break;
    }
    return m_port->isOpen() && m_port->bytesToWrite() == 0;
}

void KitLink::dropWaitingSteps(bool tell)
{
    if (m_waiting.isEmpty())
        return;
    if (tell) {
        int pictures = 0;
        for (const UploadStep &step : std::as_const(m_waiting))
            pictures += step.hasPicture() ? 1 : 0;
        qWarning().noquote() << QStringLiteral("The port was closed during an upload: %1 the picture on its "
                                               "way; dropped %2 steps that had not started (%3 of them with a "
                                               "picture, %4 bytes).")
                                        .arg(bytesSent() >= m_pictureStepEnd ? QStringLiteral("finished")
                                                                         : QStringLiteral("could not finish"))
                                        .arg(m_waiting.size())
                                        .arg(pictures)
                                        .arg(m_waitingBytes);
    }
    m_unsent += m_waitingBytes;
    m_waiting.clear();
    m_waitingBytes = 0;
}

void KitLink::closeAtOnce()
{
    if (!m_port->isOpen())
        return;
    m_unsent += m_port->bytesToWrite();
    dropWaitingSteps(false);
    m_port->close();
    m_reader.clear();
}

qint64 KitLink::bytesToWrite() const
{
    return (m_port->isOpen() ? m_port->bytesToWrite() : 0) + m_waitingBytes;
}

qint64 KitLink::bytesSent() const
{
    return m_bytesQueued - m_unsent - bytesToWrite();
}

void KitLink::handleError(QSerialPort::SerialPortError error)
{
    // A hung-up tty (a kit pulled out) shows up as a read error that repeats
    // for as long as the port stays open: the device is gone all the same.
    if (!PortAccess::isDeviceLost(error) || !m_port->isOpen())
        return;
    // Closing throws the queue away: count it first.
    m_unsent += m_port->bytesToWrite();
    dropWaitingSteps(false);
    m_lost = true;
    m_port->close();
    m_reader.clear();
    emit lost();
}
