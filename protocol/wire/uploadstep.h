#ifndef UPLOADSTEP_H
#define UPLOADSTEP_H

#include <QByteArray>
#include <QByteArrayList>
#include <QVector>

struct ModelInfo;

// What must reach the board whole, as one step of a longer upload (a
// slideshow, a factory restore): a picture with the commands around it, or a
// few settings. A picture step knows its upload header and its pixel stream,
// so that whoever sends it can tell where the picture lies in its bytes
// without looking at them.
class UploadStep
{
public:
    // A picture: the commands before it, the upload header, the panel's pixel
    // stream, the commands after it.
    static UploadStep picture(const QByteArray &stream, const QByteArrayList &after = {},
                              const QByteArrayList &before = {});
    // A picture for the panel whose stream is set later (setStream()), once it
    // is encoded: its size is known from the panel before then.
    static UploadStep pictureFor(const ModelInfo &panel, const QByteArrayList &after = {},
                                 const QByteArrayList &before = {});
    // Settings and other commands, no picture.
    static UploadStep commands(const QByteArrayList &commands);

    bool hasPicture() const { return m_picture; }
    void setStream(const QByteArray &stream);

    // One write each, in order: what goes to the port.
    QByteArrayList writes() const;
    qint64 size() const;
    // Where the pixel stream lies in the step's bytes; both 0 without a picture.
    qint64 streamStart() const;
    qint64 streamEnd() const;

    // The bytes of all the steps together.
    static qint64 totalBytes(const QVector<UploadStep> &steps);
    // Every write of all the steps, in order, for a board fed all at once.
    static QByteArrayList writes(const QVector<UploadStep> &steps);

private:
    static qint64 sizeOf(const QByteArrayList &writes);

    QByteArrayList m_before;
    bool m_picture = false;
    QByteArray m_stream;
    qint64 m_streamSize = 0;
    QByteArrayList m_after;
};

#endif // UPLOADSTEP_H
