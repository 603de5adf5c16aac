#include "picturereader.h"

#include "memoryadvice.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QRgba64>

namespace {

// Whether any pixel is not fully opaque, tested the way Qt's raster pixmap
// tests it when it picks its format: for some formats that means every
// pixel's alpha at its full width, for the 24-bit ones with alpha every third
// byte of the whole line, padding included.
bool hasTranslucentPixels(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const qsizetype lineBytes = image.bytesPerLine();
    // The alpha bits of every pixel of 2 or 4 bytes, and-ed together.
    auto allMasked = [&](auto pixelType, auto mask) {
        using Pixel = decltype(pixelType);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const Pixel *>(image.constScanLine(y));
            Pixel all = mask;
            for (int x = 0; x < width; ++x)
                all &= line[x];
            if (all != mask)
                return true;
        }
        return false;
    };
    auto everyThirdByte = [&](uchar mask) {
        for (int y = 0; y < height; ++y) {
            const uchar *line = image.constScanLine(y);
            uchar all = mask;
            for (qsizetype i = 0; i < lineBytes; i += 3)
                all &= line[i];
            if (all != mask)
                return true;
        }
        return false;
    };

    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        for (QRgb color : image.colorTable()) {
            if (qAlpha(color) != 255)
                return true;
        }
        return false;
    case QImage::Format_Alpha8:
        return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return allMasked(quint32(), quint32(0xff000000u));
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        // The fourth byte in memory.
        return allMasked(quint32(), quint32(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xff000000u : 0x000000ffu));
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
        return allMasked(quint32(), quint32(0xc0000000u));
    case QImage::Format_ARGB4444_Premultiplied:
        return allMasked(quint16(), quint16(0xf000u));
    case QImage::Format_ARGB8555_Premultiplied:
    case QImage::Format_ARGB8565_Premultiplied:
        return everyThirdByte(0xff);
    case QImage::Format_ARGB6666_Premultiplied:
        return everyThirdByte(0xfc);
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgba64 *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (!line[x].isOpaque())
                    return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// The format of a PNG or JPEG picture from its first bytes; empty for any
// other content.
QByteArray knownFormat(QIODevice *device)
{
    const QByteArray start = device->peek(8);
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (start.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    return QByteArray();
}

} // namespace

QImage PictureReader::read(const QString &fileName)
{
    QImageReader reader(fileName);
    return readFrom(reader, true).image;
}

QImage PictureReader::read(QIODevice *device)
{
    QImageReader reader(device);
    return readFrom(reader, true).image;
}

StoredPicture PictureReader::readStored(const QString &fileName)
{
    QImageReader reader(fileName);
    return readFrom(reader, false);
}

StoredPicture PictureReader::readStored(QIODevice *device)
{
    QImageReader reader(device);
    return readFrom(reader, false);
}

StoredPicture PictureReader::readFrom(QImageReader &reader, bool applyOrientation)
{
    m_error = NoError;
    m_refusedSize = QSize();
    m_detail.clear();

    // PNG and JPEG, told from their first bytes, go straight to their
    // decoder: deciding from the content would load every installed image
    // plugin and ask each first, and for these formats none but their own
    // decoder takes them. A file that cannot be opened here is left to the
    // reader, which also tries the name with a picture format's extension.
    QIODevice *device = reader.device();
    if (device && !device->isOpen())
        device->open(QIODevice::ReadOnly);
    const QByteArray format = device && device->isOpen() ? knownFormat(device) : QByteArray();
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(applyOrientation);

    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * qint64(size.height()) > MaxPixels) {
        m_error = TooLarge;
        m_refusedSize = size;
        return StoredPicture();
    }
    StoredPicture picture;
    // The PNG and JPEG decoders fill a picture that they are given when size
    // and format match, every pixel of it (and make their own otherwise):
    // made here, its memory is made ready for being written whole. (Others,
    // such as GIF's, take a picture they are given for the frame before.)
    const QImage::Format pixelFormat =
            !format.isEmpty() && size.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    if (pixelFormat != QImage::Format_Invalid) {
        picture.image = QImage(size, pixelFormat);
        if (!picture.image.isNull())
            MemoryAdvice::aboutToWriteWhole(picture.image.bits(), size_t(picture.image.sizeInBytes()));
    }
    if (!reader.read(&picture.image))
        picture.image = QImage();
    if (picture.image.isNull()) {
        m_error = Unreadable;
        m_detail = reader.errorString();
        return StoredPicture();
    }
    if (!applyOrientation)
        picture.orientation = reader.transformation();
    // A header without a size, or one that lied about it.
    if (qint64(picture.image.width()) * qint64(picture.image.height()) > MaxPixels) {
        m_error = TooLarge;
        m_refusedSize = picture.uprightSize();
        return StoredPicture();
    }
    return picture;
}

QString PictureReader::errorString() const
{
    switch (m_error) {
    case NoError:
        return QString();
    case Unreadable:
        return QCoreApplication::translate("PictureReader", "not a readable picture (%1)").arg(m_detail);
    case TooLarge:
        return QCoreApplication::translate("PictureReader", "the picture is too large: %1").arg(sizeLimitText());
    }
    return QString();
}

QString PictureReader::sizeLimitText() const
{
    return QCoreApplication::translate("PictureReader", "%1 x %2 pixels, at most %3 megapixels")
            .arg(m_refusedSize.width())
            .arg(m_refusedSize.height())
            .arg(MaxPixels / 1000000);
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
            opaque.reinterpretAsFormat(QImage::Format_RGB32);
            return opaque;
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

StoredPicture PictureReader::asDisplayed(const StoredPicture &picture)
{
    // For the formats that pictures are read in, every conversion here goes
    // pixel by pixel: the same whether or not the tag was applied first.
    return StoredPicture{asDisplayed(picture.image), picture.orientation};
}
