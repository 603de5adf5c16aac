/*
 * Turns a port name given by the user into the one to open, tells errors that mean a lost device
 * from the rest, waits for queued output and words the advice for a refused open. The functions
 * share no state, and drain() leaves closing the port to its caller.
 */
#include "portaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace PortAccess {

QString resolvePortName(const QString &given)
{
    if (given.isEmpty() || QDir::isAbsolutePath(given))
        return given;
    // A bare name is the system's port; a relative path only when it exists,
    // so that a typo is reported with the name as given.
    if (!given.contains(QLatin1Char('/')) && !given.contains(QLatin1Char('\\')))
        return given;
    const QFileInfo info(given);
    // exists() follows links, so a dangling one needs the second test.
    if (!info.exists() && !info.isSymLink())
        return given;
    return info.absoluteFilePath();
}

bool isDeviceLost(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        return true;
    default:
        return false;
    }
}

bool drain(QSerialPort *port, int stallTimeoutMs, int drainTimeoutMs)
{
    if (!port->isOpen())
        return port->bytesToWrite() == 0;
    QElapsedTimer total;
    total.start();
    while (port->isOpen() && port->bytesToWrite() > 0) {
        // With limits of 2000 and 5000 ms, a pass starting at 4200 ms waits at most 800.
        const int left = drainTimeoutMs - int(total.elapsed());
        if (left <= 0 || !port->waitForBytesWritten(qMin(left, stallTimeoutMs)))
            break;
    }
    // Judged by the queue, not by how the loop ended.
    return port->bytesToWrite() == 0;
}

QString accessHint(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::PermissionError)
        return QString();
    return QCoreApplication::translate(
            "PortAccess",
            "To get access, install the kit's package (its udev rule opens the kit to the "
            "logged-in user), or add your user to the \"dialout\" group and log in again.");
}

} // namespace PortAccess
