/*
 * Draws five pictures from formulas and a generator with a fixed seed, so that each run makes the
 * same pixels, and saves them in the given folder. Names and images are parallel lists, and a
 * name's extension picks the file format. A failed save ends the work with an empty list.
 */
#include "testpictures.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

namespace TestPictures {

QStringList write(const QString &folder)
{
    const QDir dir(folder);
    QRandomGenerator random(42);

    // Translucent: colour and alpha both vary, including fully transparent pixels.
    QImage alpha(500, 300, QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x)
            alpha.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + 2 * y) % 256));
    }

    QImage mono(300, 200, QImage::Format_Mono);
    // For a 1-bit image setPixel() takes an index into this table, so the table is set first;
    // index 1 is white.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, ((x / 7) + (y / 5)) % 3 == 0 ? 1 : 0);
    }

    QImage indexed(123, 321, QImage::Format_Indexed8);
    QVector<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 255 - i * 16, (i * 73) % 256);
    indexed.setColorTable(colours);
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x / 9 + y / 11) % 16));
    }

    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(random.bounded(40));
            // Clipped because qRgb() keeps only the low 8 bits: at x = 639 the ramp gives 254, and
            // noise of 39 would make 293 and wrap to 37.
            photo.setPixel(x, y, qRgb(qMin(255, x * 255 / 640 + noise), qMin(255, y * 255 / 480 + noise),
                                      qMin(255, 128 + noise)));
        }
    }

    QImage plain(400, 240, QImage::Format_RGB888);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // The three bits of the code switch red, green and blue: code 5 is magenta.
            const int code = (x / 25 + y / 30) % 8;
            plain.setPixelColor(x, y, QColor(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0));
        }
    }

    const QStringList names = {QStringLiteral("alpha.png"), QStringLiteral("mono.png"),
                               QStringLiteral("indexed.png"), QStringLiteral("photo.jpg"),
                               QStringLiteral("plain.png")};
    const QList<QImage> images = {alpha, mono, indexed, photo, plain};
    for (int i = 0; i < names.size(); ++i) {
        if (!images.at(i).save(dir.filePath(names.at(i))))
            return {};
    }
    return names;
}

} // namespace TestPictures
