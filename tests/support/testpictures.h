#ifndef TESTPICTURES_H
#define TESTPICTURES_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QImage>
#include <QVector>

#include <array>

// Picture files made byte by byte for the tests: photos with an orientation
// tag, and headers that claim more pixels than any picture should have.
namespace TestPictures {

// The corners of quadrants(), as stored.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
extern const std::array<QRgb, 4> CornerColors;

// 64 x 32, one colour per quadrant; the quadrants are whole JPEG blocks, so
// their colours survive compression.
QImage quadrants();

// Which corner's colour a pixel is closest to.
int cornerOf(QRgb pixel);

// The corners of a picture (top left, top right, bottom left, bottom right)
// as the corners of quadrants() whose colours they show.
QVector<int> cornersOf(const QImage &image);

// The picture as a file of the format ("PNG", "JPEG", ...) would hold it.
QByteArray encoded(const QImage &image, const char *format, int quality = -1);

QByteArray jpegOf(const QImage &image);

// Writes the bytes as the whole file. Returns its path, empty on failure.
QString writeFile(const QString &path, const QByteArray &bytes);

// A JPEG with an Exif segment right after its start that holds only the
// orientation tag (1 to 8).
QByteArray withOrientation(const QByteArray &jpeg, int orientation);

// The same JPEG claiming another size in its frame header.
QByteArray withFrameSize(QByteArray jpeg, int width, int height);

// A 1-bit grey PNG of the given size whose data holds only its first `rows`
// lines: a few kilobytes that would make a decoder allocate the whole picture.
QByteArray monoPng(int width, int height, int rows);

// Picture files of the kinds that take different ways through reading and
// encoding, written into a folder: a translucent PNG, a 1-bit PNG, an indexed
// PNG in portrait, a JPEG photo, and a plain picture of the panel's size.
// Returns their file names, empty on failure.
QStringList writeKinds(const QString &folder);

} // namespace TestPictures

#endif // TESTPICTURES_H
