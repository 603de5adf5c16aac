#ifndef PICTURESOURCE_H
#define PICTURESOURCE_H

#include "storedpicture.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class ReadStop;

// The pictures named on the command line: files, or "-" for standard input,
// which is read once and kept, so that it can be read again.
//
// Only a regular file is read: a named pipe, a folder or a device is refused
// without waiting for it. A PNG or JPEG is read only when it is whole: one
// cut short, broken, or whose data end before its pixels is refused, as
// every part of peltactl refuses it. Why a file cannot be opened is said in
// the system's words.
class PictureSource
{
public:
    PictureSource();

    // The picture in the window's pixmap format (PictureReader::asDisplayed),
    // as stored: a photo's orientation tag is left to the encoder, which
    // turns a tagged photo's pixels once with its own turn
    // (ImageEncoder::encode(StoredPicture)); upright() gives what the window
    // holds of a dropped file. A null picture on failure, with errorString()
    // telling why.
    StoredPicture read(const QString &name);
    // The same for a file only, one that may be replaced by anything at any
    // time (as show --watch reads it).
    StoredPicture readRegularFile(const QString &fileName);
    QString errorString() const { return m_error; }
    // Why the last read failed, without the file's name.
    QString problem() const { return m_problem; }

    // For a read on a thread of its own: once the stop is raised, a read
    // under way goes no further (ReadStop). It outlives this object.
    void setStop(ReadStop *stop) { m_stop = stop; }

private:
    StoredPicture readFile(const QString &fileName);
    StoredPicture readBytes(QByteArray *bytes);
    StoredPicture decode(QIODevice *device);
    StoredPicture failed(const QString &shownName, const QString &problem);

    QByteArray m_standardInput;
    bool m_standardInputRead = false;
    ReadStop *m_stop = nullptr;
    QString m_error;
    QString m_problem;
};

#endif // PICTURESOURCE_H
