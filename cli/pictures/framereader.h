#ifndef FRAMEREADER_H
#define FRAMEREADER_H

#include "storedpicture.h"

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
// Stopping waits for the thread: nothing it uses may go before it (the
// program's end takes Qt's picture plugins with it). A read it waits on is
// woken and it ends; a picture it is decoding goes no further, the thread
// held where it stands until the program ends (ReadStop), so stop only as
// the program ends. Nothing it does after the stop reaches the receiver.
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

    // Starts reading; framesPerSecond 0 for as fast as the source goes.
    void start(double framesPerSecond);
    // Stops reading at once and waits until the thread has ended or is held;
    // no signal comes after this returns.
    void stop();

signals:
    // Picture `number` (counted from 1) has been read: as stored, with its
    // orientation tag for the encoder to turn once.
    void frameRead(int number, const StoredPicture &picture);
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
