/*
 * Uploads pictures one at a time, with a single slot for the next. offer() fills the slot and
 * starts an upload if none is running; onProgress() finds its end and starts the next or emits
 * idle(). A timer emits failed() when progress stops.
 */
#include "frameuploader.h"

#include "imageencoder.h"
#include "kitconnection.h"
#include "portaccess.h"
#include "uploadstep.h"

FrameUploader::FrameUploader(KitConnection *kit, const ModelInfo &panel, const EncodeOptions &options,
                             QObject *parent)
    : QObject(parent)
    , m_kit(kit)
    , m_panel(panel)
    , m_options(options)
{
    m_clock.start();
    m_stall.setSingleShot(true);
    m_stall.setInterval(PortAccess::StallTimeoutMs);
    connect(&m_stall, &QTimer::timeout, this, &FrameUploader::failed);
    connect(kit, &KitConnection::progress, this, &FrameUploader::onProgress);
    connect(kit, &KitConnection::lost, this, [this] {
        // Otherwise the timer could report failed() again for the same loss.
        m_stall.stop();
        emit failed();
    });
}

void FrameUploader::offer(const StoredPicture &picture)
{
    if (picture.isNull())
        return;
    // The newest picture wins; the one it replaces counts as dropped.
    if (!m_waiting.isNull())
        ++m_dropped;
    m_waiting = picture;
    if (!m_sending)
        startNext();
}

void FrameUploader::dropWaiting()
{
    if (m_waiting.isNull())
        return;
    m_waiting = StoredPicture();
    ++m_dropped;
}

double FrameUploader::seconds() const
{
    if (m_firstStartNs < 0 || m_lastStartNs < 0)
        return 0;
    // Runs from start to start, so three finished uploads span two intervals and a single one
    // gives 0.
    return (m_lastStartNs - m_firstStartNs) / 1e9;
}

void FrameUploader::startNext()
{
    if (m_kit->isLost())
        return;
    const StoredPicture picture = m_waiting;
    m_waiting = StoredPicture();
    m_sending = true;
    m_startNs = m_clock.nsecsElapsed();
    if (m_firstStartNs < 0)
        m_firstStartNs = m_startNs;
    // Read before sending, since it marks where this upload begins in the connection's byte count:
    // with 1000 queued and a step of 400, it ends at 1400.
    m_uploadStart = m_kit->bytesQueued();
    const UploadStep step = UploadStep::picture(ImageEncoder::encode(picture, m_panel, m_options), m_followUp);
    for (const QByteArray &bytes : step.writes())
        m_kit->send(bytes);
    m_uploadEnd = m_uploadStart + step.size();
    m_stall.start();
}

void FrameUploader::onProgress(qint64 sent)
{
    if (!m_sending)
        return;
    // Each report restarts the wait, so the limit applies to silence, not to the whole upload.
    m_stall.start();
    if (sent < m_uploadEnd)
        return;
    m_stall.stop();
    m_sending = false;
    ++m_shown;
    m_lastStartNs = m_startNs;
    emit uploaded(m_uploadEnd - m_uploadStart);
    if (!m_waiting.isNull())
        startNext();
    else
        emit idle();
}
