#include "portaccess.h"

#include "deferredstopsignals.h"
#include "portlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace PortAccess {

QString resolvePortName(const QString &given)
{
    if (given.isEmpty() || QDir::isAbsolutePath(given))
        return given;
    // A relative path is taken against the current folder when something is
    // there (a dangling link too: its kit may be restarting); any other name
    // is the system's port of that name.
    const QFileInfo info(given);
    if (!info.exists() && !info.isSymLink())
        return given;
    return info.absoluteFilePath();
}

bool open(QSerialPort *port, QIODevice::OpenMode mode)
{
    const DeferredStopSignals deferred;
    PortLock::removeIfStale(PortLock::filePath(port->portName()));
    return port->open(mode);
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
        const int left = drainTimeoutMs - int(total.elapsed());
        if (left <= 0 || !port->waitForBytesWritten(qMin(left, stallTimeoutMs)))
            break;
    }
    return port->bytesToWrite() == 0;
}

QString openFailureReason(const QString &portName, QSerialPort::SerialPortError error,
                          const QString &errorString)
{
    // Only a path names a file; any other name is the system's port of that
    // name. Missing access is said as such, whatever the path holds.
    if (!QDir::isAbsolutePath(portName) || error == QSerialPort::PermissionError)
        return errorString;
    const QFileInfo info(portName);
    if (info.isDir())
        return QCoreApplication::translate("PortAccess", "Not a serial port (a folder)");
    if (info.isFile())
        return QCoreApplication::translate("PortAccess", "Not a serial port (a regular file)");
    // A pipe or a device that is no terminal: the terminal settings were refused.
    if (info.exists() && error == QSerialPort::UnsupportedOperationError)
        return QCoreApplication::translate("PortAccess", "Not a serial port");
    return errorString;
}

QString accessHint(QSerialPort::SerialPortError error, const QString &errorString)
{
    if (error != QSerialPort::PermissionError)
        return QString();
    // The serial port reports a port that another program holds locked as a
    // permission error too; access is not what is missing then.
    if (errorString.contains(QLatin1String("lock"), Qt::CaseInsensitive)) {
        return QCoreApplication::translate("PortAccess",
                                           "Another program is using the port: close it and try again.");
    }
    return QCoreApplication::translate(
            "PortAccess",
            "To get access, install the kit's package (its udev rule opens the kit to the "
            "logged-in user), or add your user to the \"dialout\" group and log in again.");
}

} // namespace PortAccess
