#ifndef COMMANDLINENAME_H
#define COMMANDLINENAME_H

#include <QByteArray>
#include <QString>

// A file name as the command line gave it. Qt reads the arguments as UTF-8,
// in the C locale too, so a name in other bytes (an old Latin-1 one, say)
// reaches the program with U+FFFD in their place and names no file. In the
// C or POSIX locale every byte is a character of a name: such a file is
// found by the bytes it was given as. In another locale its name is said to
// be not valid there.
namespace CommandLineName {

// The bytes to open the file by.
QByteArray bytes(const QString &name);

// Why the file could not be opened, from the system's error number: the
// system's own reason, or that the name was given in bytes that are not
// valid in the locale's encoding.
QString openError(const QString &name, int errorNumber);

} // namespace CommandLineName

#endif // COMMANDLINENAME_H
