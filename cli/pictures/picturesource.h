#ifndef PICTURESOURCE_H
#define PICTURESOURCE_H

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
    QString errorString() const { return m_error; }

private:
    QByteArray m_standardInput;
    bool m_standardInputRead = false;
    QString m_error;
};

#endif // PICTURESOURCE_H
