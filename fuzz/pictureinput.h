#ifndef PICTUREINPUT_H
#define PICTUREINPUT_H

#include <QImage>
#include <QRgb>

#include <cstddef>
#include <cstdint>
#include <vector>

// A fuzzer's input read as a picture of any QImage format, in a buffer of
// its own or over outside memory with any line length. Missing bytes read as
// 0. The picture, in order:
//   2 + 2    width and height, little-endian, each % (maxSide + 1); the height
//            is cut so that the picture has at most maxPixels pixels;
//   1 byte   where the pixels live: byte % 10; 0 is QImage's own buffer,
//            1 to 9 an outside buffer with 0 to 8 bytes beyond each line;
//   colour table, for Mono and MonoLSB 1 byte (count % 4), for Indexed8
//            2 bytes little-endian (count % 257), then 4 bytes per entry;
//   the rest the pixel bytes, line by line, repeated as long as needed;
//            padding is filled as well, so that reading it shows.
class PictureInput
{
public:
    PictureInput(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint word()
    {
        const uint low = byte();
        return low | (byte() << 8);
    }

    // The picture in `format` (Format_Invalid: a null QImage()). An outside
    // buffer lives as long as this object.
    QImage picture(QImage::Format format, int maxSide, int maxPixels);
    // 0 for the picture's own buffer, else the bytes beyond each line + 1.
    int layout() const { return m_layout; }

private:
    QRgb rgba();
    void fill(uchar *target, size_t size);

    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
    size_t m_filled = 0;
    int m_layout = 0;
    std::vector<uchar> m_outside;
};

struct ModelInfo;
class QByteArray;
class QString;

// Writes where two streams of one panel first differ, and for which picture.
void reportEncoderDifference(const char *fuzzer, const QByteArray &actual,
                             const QByteArray &expected, const QImage &image,
                             const QString &panelName, const ModelInfo &panel, int layout);

#endif // PICTUREINPUT_H
