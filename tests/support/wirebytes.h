#ifndef WIREBYTES_H
#define WIREBYTES_H

#include <QByteArray>

// The escape byte that starts the board's commands, for writing the bytes a
// test expects on the wire as literals: Esc + "?V".
inline const QByteArray Esc("\x1b");

#endif // WIREBYTES_H
