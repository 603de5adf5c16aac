#ifndef FRAMEREADER_H
#define FRAMEREADER_H

#include "storedpicture.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

// Reads pictures one after another on a thread of its own, so that waiting
// for a slow source never holds up the event loop: PNG or JPEG pictures
// written one after another to standard input or into a file (split by
// FrameSplitter), or the pictures of a folder, one per file, in name order.
// Each is read the way every picture is read (PictureReader).
//
// With a rate, pictures are handed out at most that often, and the source is
// not read meanwhile: a program writing into a pipe waits. Without one, the
// source is not read further while the receiver has a few events still to
// handle, so that a fast source cannot fill the memory with them.
//
// Stopping does not wait for a picture being decoded: the thread is left to
// end on its own, and nothing it does after that reaches the receiver.
class FrameReader : public QObject
{
    Q_OBJECT

public:
    explicit FrameReader(QObject *parent = nullptr);
    ~FrameReader() override;

    // "-" for standard input. Checks that the source can be read; false, with
    // errorString() saying why, when it cannot.
    bool open(const QString &source);
    QString errorString() const { return m_error; }

    // False: pictures are handed out as stored, with their orientation tag
    // (storedFrameRead), for the encoder to turn once; true, the default:
    // turned upright (frameRead). Set before start().
    void setUpright(bool upright);

    // Starts reading; framesPerSecond 0 for as fast as the source goes.
    void start(double framesPerSecond);
    // Stops reading at once; no signal comes after this returns.
    void stop();

signals:
    // Picture `number` (counted from 1) has been read.
    void frameRead(int number, const QImage &image);
    // The same picture as stored, when not upright.
    void storedFrameRead(int number, const StoredPicture &picture);
    // Pictures `first` to `first + count - 1` are broken or unreadable, all
    // for the same reason.
    void framesBroken(int first, int count, const QString &problem);
    // The source has ended; `error` says why when it could not be read to its end.
    void finished(const QString &error);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QString m_error;
};

#endif // FRAMEREADER_H
