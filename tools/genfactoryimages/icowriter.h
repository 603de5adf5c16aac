#ifndef ICOWRITER_H
#define ICOWRITER_H

#include <QByteArray>
#include <QVector>

// A Windows icon file holding the given PNG files, each at most 256 pixels
// square. PNG entries are what Windows has read since Vista and what the
// resource compiler embeds as they are.
QByteArray encodeIco(const QVector<QByteArray> &pngs);

#endif // ICOWRITER_H
