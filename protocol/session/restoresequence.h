#ifndef RESTORESEQUENCE_H
#define RESTORESEQUENCE_H

#include "modelinfo.h"
#include "uploadstep.h"

#include <QString>
#include <QVector>

// The factory restore as it goes over the wire: for every picture of the
// panel's factory folder, in name order, a clear, the upload and the store
// into the next slot; then the slide count, the default delay of 3 s, the
// default current of 20 mA, and the reset of the board.
namespace RestoreSequence {

constexpr int DefaultDelayTicks = 150;
constexpr double DefaultCurrentMilliamps = 20.0;

// A step for each picture, then one for the closing commands. Empty when the
// folder is empty (the panel has no factory pictures). A picture that fails
// to load is uploaded as the all-black stream and stored all the same.
QVector<UploadStep> steps(const QString &folder, const ModelInfo &panel, int maxSlots);

} // namespace RestoreSequence

#endif // RESTORESEQUENCE_H
