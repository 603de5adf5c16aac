#ifndef PICTURESOURCE_H
#define PICTURESOURCE_H

#include <QByteArray>
#include <QImage>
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

    // The picture as the window holds a dropped file (PictureReader's
    // reading, in the window's pixmap format): what is uploaded. A null image
    // on failure, with errorString() telling why.
    QImage read(const QString &name);
    // The same for a file only, one that may be replaced by anything at any
    // time (as show --watch reads it).
    QImage readRegularFile(const QString &fileName);
    QString errorString() const { return m_error; }
    // Why the last read failed, without the file's name.
    QString problem() const { return m_problem; }

    // For a read on a thread of its own: once the stop is raised, a read
    // under way goes no further (ReadStop). It outlives this object.
    void setStop(ReadStop *stop) { m_stop = stop; }

private:
    QImage readFile(const QString &fileName);
    QImage readBytes(QByteArray *bytes);
    QImage decode(QIODevice *device);
    QImage failed(const QString &shownName, const QString &problem);

    QByteArray m_standardInput;
    bool m_standardInputRead = false;
    ReadStop *m_stop = nullptr;
    QString m_error;
    QString m_problem;
};

#endif // PICTURESOURCE_H
