#include "picturesource.h"

#include "picturereader.h"

#include <QBuffer>
#include <QFile>

QImage PictureSource::read(const QString &name)
{
    m_error.clear();
    PictureReader reader;
    QImage image;
    if (name == QLatin1String("-")) {
        if (!m_standardInputRead) {
            QFile in;
            if (in.open(stdin, QIODevice::ReadOnly))
                m_standardInput = in.readAll();
            m_standardInputRead = true;
        }
        QBuffer buffer(&m_standardInput);
        buffer.open(QIODevice::ReadOnly);
        image = reader.read(&buffer);
    } else {
        image = reader.read(name);
    }
    if (image.isNull()) {
        const QString shown = name == QLatin1String("-") ? QStringLiteral("standard input") : name;
        m_error = QStringLiteral("cannot read the picture %1: %2").arg(shown, reader.errorString());
        return QImage();
    }
    return PictureReader::asDisplayed(image);
}
