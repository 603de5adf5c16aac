#ifndef RESTORESEQUENCE_H
#define RESTORESEQUENCE_H

#include "modelinfo.h"

#include <QByteArrayList>
#include <QString>

// The factory restore as it goes over the wire: for every picture of the
// panel's factory folder, in name order, a clear, the upload and the store
// into the next slot; then the slide count, the default delay of 3 s, the
// default current of 20 mA, and the reset of the board.
namespace RestoreSequence {

constexpr int DefaultDelayTicks = 150;
// The clear, upload, picture and store of one factory picture.
constexpr int WritesPerPicture = 4;
constexpr double DefaultCurrentMilliamps = 20.0;

// Each entry is one write to the port, in order. Empty when the folder is
// empty (the panel has no factory pictures). A picture that fails to load is
// uploaded as the all-black stream and stored all the same.
QByteArrayList writes(const QString &folder, const ModelInfo &panel, int maxSlots);

// Total bytes of those writes.
qint64 totalBytes(const QByteArrayList &writes);

} // namespace RestoreSequence

#endif // RESTORESEQUENCE_H
