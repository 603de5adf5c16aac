/*
 * Hands steps to the port one at a time and notes the byte position where each ends, so that what
 * was done can be told later by comparing those positions with bytesSent(). noticeStop() runs on
 * the stop signals and also from send() and waitUntilSent(), which catches an interruption that
 * came before this object was made.
 */
#include "transfer.h"

#include "kitconnection.h"
#include "output.h"
#include "stopsignals.h"
#include "uploadstep.h"

#include <utility>

Transfer::Transfer(KitConnection *kit, StopSignals *stopSignals, const QString &label, qint64 total,
                   bool showProgress)
    : m_kit(kit)
    , m_stopSignals(stopSignals)
    , m_bar(label, total, showProgress)
{
    // The connection counts from its opening, queries included: with 40 bytes sent before, a count
    // of 140 shows as 100.
    const qint64 before = kit->bytesSent();
    m_progress = QObject::connect(kit, &KitConnection::progress,
                                  [this, before](qint64 sent) { m_bar.update(sent - before); });
    if (stopSignals) {
        m_stopConnections << QObject::connect(stopSignals, &StopSignals::stopRequested,
                                              [this] { noticeStop(); })
                          << QObject::connect(stopSignals, &StopSignals::stopRequestedAgain,
                                              [this] { noticeStop(); });
    }
}

// The lambdas hold this object's address and have no receiver that would end them, so they must be
// disconnected before it goes.
Transfer::~Transfer()
{
    // The bar ends itself.
    QObject::disconnect(m_progress);
    for (const QMetaObject::Connection &connection : std::as_const(m_stopConnections))
        QObject::disconnect(connection);
}

bool Transfer::send(const UploadStep &step)
{
    if (!m_stalled && !m_stoppedAtOnce && !m_kit->waitUntilSent())
        m_stalled = true;
    noticeStop();
    if (m_kit->isLost())
        m_lostWithStepsLeft = true;
    if (m_stalled || m_stoppedAtOnce || m_kit->isLost() || isInterrupted())
        return false;

    // Taken before the writes are queued. With 1000 bytes queued, a step of 230 whose picture
    // spans 10 to 210 gives a picture from 1010 to 1210 and an end at 1230.
    const qint64 start = m_kit->bytesQueued();
    m_pictureStart = m_pictureEnd = 0;
    if (step.hasPicture()) {
        m_pictureStart = start + step.streamStart();
        m_pictureEnd = start + step.streamEnd();
    }
    for (const QByteArray &bytes : step.writes())
        m_kit->send(bytes);
    m_stepEnds << start + step.size();
    // Let the bytes move and the bar follow.
    m_kit->processEvents();
    return !m_kit->isLost() && !m_stoppedAtOnce;
}

bool Transfer::waitUntilSent()
{
    noticeStop();
    const bool sent = !m_stalled && !m_stoppedAtOnce && m_kit->waitUntilSent() && !m_lostWithStepsLeft;
    endBar();
    // Looked at again, since a second interruption can come during the wait, which runs the event
    // loop.
    return sent && !m_stoppedAtOnce;
}

bool Transfer::isInterrupted() const
{
    return m_stopSignals && m_stopSignals->count() > 0;
}

int Transfer::stepsSent() const
{
    const qint64 sent = m_kit->bytesSent();
    int steps = 0;
    // The ends only grow, so the count can stop at the first one not reached: ends 1230 and 2460
    // with 1500 sent make one step.
    while (steps < m_stepEnds.size() && m_stepEnds.at(steps) <= sent)
        ++steps;
    return steps;
}

qint64 Transfer::pictureBytesMissing() const
{
    const qint64 sent = m_kit->bytesSent();
    // For a picture from 1010 to 1210, 1100 sent leaves 110 missing; at 1005 it has not begun and
    // nothing is missing.
    if (sent < m_pictureStart || sent >= m_pictureEnd)
        return 0;
    return m_pictureEnd - sent;
}

bool Transfer::isLastPictureSent() const
{
    return m_pictureEnd > 0 && m_kit->bytesSent() >= m_pictureEnd;
}

void Transfer::noticeStop()
{
    const int count = m_stopSignals ? m_stopSignals->count() : 0;
    if (count == 0 || m_stoppedAtOnce)
        return;
    if (count > 1) {
        // Set before the port is closed, so that a call brought about by the closing returns
        // early.
        m_stoppedAtOnce = true;
        endBar();
        m_kit->closeAtOnce();
        return;
    }
    const qint64 sent = m_kit->bytesSent();
    if (m_toldFinishing || sent >= m_kit->bytesQueued())
        return;
    // The wait for the rest may take a moment on a slow kit.
    m_toldFinishing = true;
    endBar();
    const QString what = sent < m_pictureEnd ? QStringLiteral("the picture on its way")
                                             : QStringLiteral("the commands on their way");
    Output::error(
            QStringLiteral("interrupted: finishing %1; interrupt again to stop at once").arg(what));
}

void Transfer::endBar()
{
    // Cut first, so that late progress cannot draw the bar again over a message.
    QObject::disconnect(m_progress);
    m_bar.finish();
}
