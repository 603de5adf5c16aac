#ifndef PORTLOCK_H
#define PORTLOCK_H

#include <QString>

// The lock file by which Qt's serial port keeps a port to one program at a
// time on Unix: a QLockFile named "LCK.." and the port's name ("/" turned
// into "_"), in the first of the usual lock folders that can be read and
// either holds it or can be written (/var/lock, then /etc/locks, ..., then
// /run/lock). Windows opens a port for one program by itself; there is no
// such file there.
namespace PortLock {

// The file for the port of this name (QSerialPort::portName()); empty where
// there is none.
QString filePath(const QString &portName);

// Removes a lock file that keeps the port from everybody: one that is empty
// (its program was ended between making it and writing it) or names a
// program of this machine that no longer runs. One that a program still
// holds, or that says something else, is left alone. True when it was
// removed.
bool removeIfStale(const QString &filePath);

} // namespace PortLock

#endif // PORTLOCK_H
