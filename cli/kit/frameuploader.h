#ifndef FRAMEUPLOADER_H
#define FRAMEUPLOADER_H

#include "encodeoptions.h"
#include "modelinfo.h"
#include "storedpicture.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

class KitConnection;

// Shows pictures on the kit one at a time, as they come. A picture that
// comes while another is still on its way to the kit waits; a newer one takes
// its place, and the older one is dropped. So at most one picture waits
// beyond the one on the wire, and the newest one always ends up on the panel.
// A picture is shown once its last byte has left the port.
class FrameUploader : public QObject
{
    Q_OBJECT

public:
    FrameUploader(KitConnection *kit, const ModelInfo &panel, const EncodeOptions &options,
                  QObject *parent = nullptr);

    // Commands sent after every picture (to store it in a slot).
    void setFollowUp(const QByteArrayList &commands) { m_followUp = commands; }

    // A picture as stored, turned by its tag as the encoder turns it.
    void offer(const StoredPicture &picture);
    // Forgets the waiting picture; it counts as dropped.
    void dropWaiting();
    // Nothing on the wire and nothing waiting.
    bool isIdle() const { return !m_sending && m_waiting.isNull(); }

    int shown() const { return m_shown; }
    int dropped() const { return m_dropped; }
    // From the start of the first upload to the start of the last one shown:
    // the time over which the frames after the first went to the kit, at
    // the pace they came.
    double seconds() const;

signals:
    // A picture has left whole: the bytes of its upload.
    void uploaded(qint64 bytes);
    // The last picture has left, and none waits.
    void idle();
    // The kit was lost, or took no bytes for too long.
    void failed();

private:
    void startNext();
    void onProgress(qint64 sent);

    KitConnection *m_kit;
    ModelInfo m_panel;
    EncodeOptions m_options;
    QByteArrayList m_followUp;
    StoredPicture m_waiting;
    bool m_sending = false;
    qint64 m_uploadStart = 0; // bytes sent in all before the current upload
    qint64 m_uploadEnd = 0; // bytes sent in all once the current upload has left
    int m_shown = 0;
    int m_dropped = 0;
    QElapsedTimer m_clock;
    qint64 m_firstStartNs = -1;
    qint64 m_startNs = -1; // of the upload under way
    qint64 m_lastStartNs = -1; // of the last upload that went whole
    QTimer m_stall;
};

#endif // FRAMEUPLOADER_H
