#include "icowriter.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>

QByteArray encodeIco(const QVector<QByteArray> &pngs)
{
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Header: reserved, type 1 (icon), number of images.
    out << quint16(0) << quint16(1) << quint16(pngs.size());

    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (const QByteArray &png : pngs) {
        const QImage image = QImage::fromData(png, "PNG");
        Q_ASSERT(!image.isNull() && image.width() <= 256 && image.height() <= 256);
        // A size of 256 is written as 0; no palette; one plane of 32 bits.
        out << quint8(image.width() & 0xff) << quint8(image.height() & 0xff) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(png.size()) << offset;
        offset += quint32(png.size());
    }
    for (const QByteArray &png : pngs)
        out.writeRawData(png.constData(), png.size());
    return ico;
}
