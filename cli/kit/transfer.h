#ifndef TRANSFER_H
#define TRANSFER_H

#include "progressbar.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVector>

class KitConnection;
class StopSignals;
class UploadStep;

// A run of writes to the kit in steps, with one progress bar for all of them.
// A step is what must reach the board whole: a picture with the commands
// around it, or a few settings. A step is handed to the port once the one
// before has left it, so that the next one can be prepared meanwhile but
// never more than one is on its way.
//
// After an interruption the step on its way is let finish and nothing more is
// sent; a second interruption closes the port at once, in the middle of that
// step if need be.
class Transfer
{
public:
    Transfer(KitConnection *kit, StopSignals *stopSignals, const QString &label, qint64 total,
             bool showProgress);
    ~Transfer();

    // Waits until the step before has left, then hands the step to the port.
    // False, with nothing of it sent, once the kit is lost or stopped taking
    // bytes, or after an interruption.
    bool send(const UploadStep &step);
    // True when every byte handed over has left the port.
    bool waitUntilSent();

    bool isInterrupted() const;
    // A second interruption closed the port.
    bool isStoppedAtOnce() const { return m_stoppedAtOnce; }
    // Steps whose every byte has left the port.
    int stepsSent() const;
    // Picture bytes that the board still waits for once the port was closed
    // in the middle of a picture; 0 when it does not wait for any.
    qint64 pictureBytesMissing() const;
    // The picture of the last step handed over has left whole, whether the
    // rest of that step has or not.
    bool isLastPictureSent() const;

private:
    void noticeStop();
    void endBar();

    KitConnection *m_kit;
    StopSignals *m_stopSignals;
    ProgressBar m_bar;
    QMetaObject::Connection m_progress;
    QList<QMetaObject::Connection> m_stopConnections;
    // Where each step handed over ends, counted in the connection's bytes.
    QVector<qint64> m_stepEnds;
    // The picture of the last step handed over, if it has one.
    qint64 m_pictureStart = 0;
    qint64 m_pictureEnd = 0;
    bool m_stalled = false;
    // A step was left unsent because the kit had gone: not everything was sent,
    // even when every byte handed over had left before the loss.
    bool m_lostWithStepsLeft = false;
    bool m_toldFinishing = false;
    bool m_stoppedAtOnce = false;
};

#endif // TRANSFER_H
