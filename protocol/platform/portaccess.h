#ifndef PORTACCESS_H
#define PORTACCESS_H

#include <QSerialPort>
#include <QString>

// Rules for the kit's serial port that every program shares: which port a
// name means, which errors mean the kit is gone, how a deliberate close waits
// for the output, and what to tell a user who may not open the port.
namespace PortAccess {

// The name to hand to the serial port for a port given by the user. A
// relative path that exists ("build/pelta-sim-port", "kit") is taken against
// the current folder, where the serial port would look for it under /dev; any
// other name ("ttyACM0", "COM3") is the system's port of that name.
QString resolvePortName(const QString &given);

// Opens the port. A lock file that keeps the port from everybody (empty,
// or naming a program that no longer runs: PortLock) is removed first, and
// no SIGINT, SIGTERM or SIGHUP ends the program meanwhile: ended while it
// makes the lock file, a program would leave it empty behind.
bool open(QSerialPort *port, QIODevice::OpenMode mode);

// True for the errors by which a serial port reports that the device is gone
// (unplugged, reset, or a hung-up terminal that reports read errors without
// end).
bool isDeviceLost(QSerialPort::SerialPortError error);

// Closing a serial port throws away whatever is still queued, so a deliberate
// close first waits for the queue to drain: until nothing has moved for
// StallTimeoutMs, and never longer than DrainTimeoutMs in all. Returns true
// when every byte has left.
constexpr int StallTimeoutMs = 2000;
constexpr int DrainTimeoutMs = 5000;
bool drain(QSerialPort *port, int stallTimeoutMs = StallTimeoutMs, int drainTimeoutMs = DrainTimeoutMs);

// Why a port could not be opened, as the user is told it: the serial port's
// own reason, unless the name is a path to something that is no serial port
// at all (a regular file, a folder, a pipe), whose open fails with a reason
// that does not say so.
QString openFailureReason(const QString &portName, QSerialPort::SerialPortError error,
                          const QString &errorString);

// One sentence on how to get access to the port after an open failed with
// this error and the serial port's error string; empty when there is nothing
// to add.
QString accessHint(QSerialPort::SerialPortError error, const QString &errorString = QString());

} // namespace PortAccess

#endif // PORTACCESS_H
