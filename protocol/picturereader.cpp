/*
 * Reads a picture from a file or device under a pixel limit, and converts pictures to one of two
 * 32-bit formats for display. Both read() overloads end in readFrom(), which returns a null image
 * on failure and records the reason that errorString() later puts into words. asDisplayed() is
 * separate: it picks plain RGB or premultiplied ARGB by whether the picture has any translucency.
 */
#include "picturereader.h"

#include <QCoreApplication>
#include <QImageReader>

namespace {

// Whether any pixel of a picture with an alpha channel is not fully opaque.
bool hasTranslucentPixels(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    // Alpha8 counts as translucent without a look at its pixels.
    if (image.format() == QImage::Format_Alpha8)
        return true;
    // Here the colour table decides: one translucent entry is enough, even if no pixel uses it.
    if (image.depth() == 1 || image.format() == QImage::Format_Indexed8) {
        for (QRgb color : image.colorTable()) {
            if (qAlpha(color) != 255)
                return true;
        }
        return false;
    }
    // Both 32-bit formats keep alpha in the top byte, so they can be scanned as they are; other
    // formats are converted first.
    const QImage argb = (image.format() == QImage::Format_ARGB32
                         || image.format() == QImage::Format_ARGB32_Premultiplied)
                                ? image
                                : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

} // namespace

QImage PictureReader::read(const QString &fileName)
{
    QImageReader reader(fileName);
    return readFrom(reader);
}

QImage PictureReader::read(QIODevice *device)
{
    QImageReader reader(device);
    return readFrom(reader);
}

QImage PictureReader::readFrom(QImageReader &reader)
{
    // Clears what an earlier read left behind, so errorString() speaks only of the latest one.
    m_error = NoError;
    m_refusedSize = QSize();
    m_detail.clear();

    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);

    const QSize size = reader.size();
    // Refuses by the header's size, before the pixels are decoded. The product needs 64 bits:
    // 50000 x 50000 is 2.5 billion, more than an int holds.
    if (size.isValid() && qint64(size.width()) * qint64(size.height()) > MaxPixels) {
        m_error = TooLarge;
        m_refusedSize = size;
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        m_error = Unreadable;
        m_detail = reader.errorString();
        return QImage();
    }
    // A header without a size, or one that lied about it.
    if (qint64(image.width()) * qint64(image.height()) > MaxPixels) {
        m_error = TooLarge;
        m_refusedSize = image.size();
        return QImage();
    }
    return image;
}

QString PictureReader::errorString() const
{
    switch (m_error) {
    case NoError:
        return QString();
    case Unreadable:
        return QCoreApplication::translate("PictureReader", "not a readable picture (%1)").arg(m_detail);
    case TooLarge:
        return QCoreApplication::translate("PictureReader",
                                           "the picture is too large: %1 x %2 pixels, at most %3 megapixels")
                .arg(m_refusedSize.width())
                .arg(m_refusedSize.height())
                .arg(MaxPixels / 1000000);
    }
    return QString();
}

QImage PictureReader::asDisplayed(const QImage &image)
{
    if (image.isNull())
        return image;
    if (image.depth() == 1) {
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    }
    if (!hasTranslucentPixels(image)) {
        if (image.format() == QImage::Format_ARGB32
            || image.format() == QImage::Format_ARGB32_Premultiplied) {
            // Opaque after all: the same bits read as plain RGB.
            QImage opaque = image;
            // Relabels the pixels without converting them. This works for premultiplied pixels
            // too, since alpha 255 leaves the colours unchanged. The image detaches if it is
            // shared, so the caller's picture keeps its format.
            opaque.reinterpretAsFormat(QImage::Format_RGB32);
            return opaque;
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
