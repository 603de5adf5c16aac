#ifndef PICTUREREADER_H
#define PICTUREREADER_H

#include "storedpicture.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Reads picture files the way every program of the kit reads them: the
// format from the content, the orientation tag of a photo applied (as every
// photo viewer does), and pictures too large to handle refused from their
// header before any pixel is decoded.
class PictureReader
{
public:
    enum Error {
        NoError,
        Unreadable, // missing, not readable, or not a picture
        TooLarge,   // more than MaxPixels
    };

    // 128 megapixels: a 100-megapixel camera photo still passes, a
    // decompression bomb of a few kilobytes does not.
    static constexpr qint64 MaxPixels = 128 * 1000 * 1000;

    // Reads the file; a null picture on failure, with error() telling why.
    QImage read(const QString &fileName);
    // Reads from a device, for pictures from standard input or a pipe.
    QImage read(QIODevice *device);
    // The same, but the picture as stored: a photo's orientation tag is not
    // applied but handed back with it, for the encoder to apply in its own
    // turn (StoredPicture::upright() gives what read() gives).
    StoredPicture readStored(const QString &fileName);
    StoredPicture readStored(QIODevice *device);

    Error error() const { return m_error; }
    // The size found in the header of a picture refused as too large.
    QSize refusedSize() const { return m_refusedSize; }
    // Why the last read failed, in one line; empty after a success.
    QString errorString() const;
    // The refused size and the limit, "W x H pixels, at most N megapixels",
    // for messages that say it in their own words.
    QString sizeLimitText() const;

    // The picture in the 32-bit format that the window's pixmap holds it in
    // (premultiplied when it has translucent pixels, plain RGB otherwise),
    // which is what the window uploads for a dropped file. Programs without
    // a window upload this, so that a file reaches the panel alike from all.
    static QImage asDisplayed(const QImage &image);
    // The same for a picture as stored; its orientation tag is kept.
    static StoredPicture asDisplayed(const StoredPicture &picture);

private:
    StoredPicture readFrom(class QImageReader &reader, bool applyOrientation);

    Error m_error = NoError;
    QSize m_refusedSize;
    QString m_detail;
};

#endif // PICTUREREADER_H
