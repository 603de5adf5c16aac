#ifndef PICTURESOURCE_H
#define PICTURESOURCE_H

#include "storedpicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The pictures named on the command line: files, or "-" for standard input,
// which is read once and kept, so that it can be read again.
class PictureSource
{
public:
    // The picture as the window holds a dropped file (PictureReader's
    // reading, in the window's pixmap format): what is uploaded. A null image
    // on failure, with errorString() telling why.
    QImage read(const QString &name);
    // The same, for a file that may be replaced by anything at any time (as
    // show --watch reads it): only a regular file is read (a named pipe, a
    // folder or a device is refused without waiting for it), and a PNG or
    // JPEG only when it is whole: one cut short, or whose data end before its
    // pixels, is not a picture here.
    QImage readRegularFile(const QString &fileName);
    // The same two, but the picture as stored, with its orientation tag for
    // the encoder (ImageEncoder::encode(StoredPicture)), which turns a
    // tagged photo's pixels once rather than twice. upright() gives what
    // read() and readRegularFile() give.
    StoredPicture readStored(const QString &name);
    StoredPicture readRegularFileStored(const QString &fileName);
    QString errorString() const { return m_error; }

private:
    StoredPicture readPicture(const QString &name, bool applyOrientation);
    StoredPicture readRegularPicture(const QString &fileName, bool applyOrientation);

    QByteArray m_standardInput;
    bool m_standardInputRead = false;
    QString m_error;
};

#endif // PICTURESOURCE_H
