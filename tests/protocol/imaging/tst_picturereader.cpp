// How every program reads a picture file: upright by the photo's orientation
// tag (or as stored, with the tag beside it), too large refused from the
// header alone, and the 32-bit form that the window's pixmap gives it.

#include "picturereader.h"
#include "testpictures.h"

#include <QBuffer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

namespace {

// Reads the bytes as from standard input or a pipe, upright or as stored.
template <typename Read>
auto fromDevice(const QByteArray &bytes, Read read)
{
    // The buffer lives only for this call, so whatever read returns must not depend on the device
    // afterwards. The deduced return type is a plain value, never a reference into this frame.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer);
}

// The caller passes in the reader and keeps it, so its error state can still be checked after the
// buffer is gone.
QImage readBytes(PictureReader &reader, const QByteArray &bytes)
{
    return fromDevice(bytes, [&reader](QIODevice *device) { return reader.read(device); });
}

// Same route as readBytes, but through readStored, which leaves the pixels unturned and hands the
// tag back with them.
StoredPicture readStoredBytes(PictureReader &reader, const QByteArray &bytes)
{
    return fromDevice(bytes, [&reader](QIODevice *device) { return reader.readStored(device); });
}

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void orientation_data();
    void orientation();
    void tooLarge_data();
    void tooLarge();
    void unreadable_data();
    void unreadable();
    void errorClearedBySuccess();
    void asDisplayed_data();
    void asDisplayed();

private:
    // Shared by all test functions and data rows, and removed with its contents when the test
    // object goes. Rows that must not see each other's files need names of their own; the rows of
    // tooLarge all use the name "large".
    QTemporaryDir m_dir;
};

void TestPictureReader::initTestCase()
{
    // When initTestCase fails, Qt Test skips the test functions, so they can use m_dir without
    // checking it again.
    QVERIFY(m_dir.isValid());
}

// Each of the eight Exif orientations, with the stored corner that must end
// up top left, top right, bottom left and bottom right.
void TestPictureReader::orientation_data()
{
    QTest::addColumn<int>("tag");
    // Order of the four entries: top left, top right, bottom left, bottom right of the upright
    // picture.
    QTest::addColumn<QVector<int>>("corners");

    QTest::newRow("1 as stored") << 1 << QVector<int>{TopLeft, TopRight, BottomLeft, BottomRight};
    QTest::newRow("2 mirrored") << 2 << QVector<int>{TopRight, TopLeft, BottomRight, BottomLeft};
    QTest::newRow("3 half turn") << 3 << QVector<int>{BottomRight, BottomLeft, TopRight, TopLeft};
    QTest::newRow("4 upside down mirrored") << 4 << QVector<int>{BottomLeft, BottomRight, TopLeft, TopRight};
    QTest::newRow("5 transposed") << 5 << QVector<int>{TopLeft, BottomLeft, TopRight, BottomRight};
    // Read it as a turn to the right: the stored left edge, taken from bottom to top, becomes the
    // top row. So the stored bottom left comes first and the stored top left second.
    QTest::newRow("6 quarter turn clockwise") << 6 << QVector<int>{BottomLeft, TopLeft, BottomRight, TopRight};
    QTest::newRow("7 transversed") << 7 << QVector<int>{BottomRight, TopRight, BottomLeft, TopLeft};
    QTest::newRow("8 quarter turn anticlockwise")
            << 8 << QVector<int>{TopRight, BottomRight, TopLeft, BottomLeft};
}

void TestPictureReader::orientation()
{
    QFETCH(int, tag);
    QFETCH(QVector<int>, corners);

    // The tag is put into a finished JPEG, so the rows differ in the tag and not in the stored
    // pixels.
    const QByteArray jpeg = withOrientation(jpegOf(quadrants()), tag);
    const QString path = writeFile(m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(tag)), jpeg);
    QVERIFY(!path.isEmpty());
    // Tags 5 to 8 swap the axes, so the stored 64 x 32 stands upright as 32 x 64. Tags 1 to 4 only
    // mirror or turn by half, and the size stays.
    const QSize upright = tag >= 5 ? QSize(32, 64) : QSize(64, 32);

    PictureReader fromFile;
    PictureReader fromDevice;
    // The local reader fromDevice hides the helper template of the same name here, so the bytes go
    // through readBytes. Each source gets its own reader, because error() is checked only after
    // both reads are done.
    const QImage images[] = {fromFile.read(path), readBytes(fromDevice, jpeg)};
    QCOMPARE(fromFile.error(), PictureReader::NoError);
    QCOMPARE(fromDevice.error(), PictureReader::NoError);
    for (const QImage &image : images) {
        // The size goes first: QCOMPARE returns on failure, so cornersOf is not asked about a null
        // or wrongly sized image.
        QCOMPARE(image.size(), upright);
        QCOMPARE(cornersOf(image), corners);
    }

    // As stored, the tag beside the pixels; applied, the same picture.
    PictureReader storedFromFile;
    PictureReader storedFromDevice;
    const StoredPicture stored[] = {storedFromFile.readStored(path), readStoredBytes(storedFromDevice, jpeg)};
    QCOMPARE(storedFromFile.error(), PictureReader::NoError);
    QCOMPARE(storedFromDevice.error(), PictureReader::NoError);
    for (const StoredPicture &picture : stored) {
        QCOMPARE(picture.image.size(), QSize(64, 32));
        // The corners are in the stored order for every tag, which shows that readStored did not
        // turn the pixels.
        QCOMPARE(cornersOf(picture.image), QVector<int>({TopLeft, TopRight, BottomLeft, BottomRight}));
        QCOMPARE(picture.uprightSize(), upright);
        // Turning the stored picture later must give the very image that read() made from the
        // file, pixel for pixel, not just the same corners.
        QCOMPARE(picture.upright(), images[0]);
    }
}

// Refused from the header: a decoder never sees these files, which is why the
// truncated data of the PNGs does not turn into an unreadable picture.
void TestPictureReader::tooLarge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("refused"); // invalid: not refused as too large

    QTest::newRow("1-bit PNG 30000 x 30000") << monoPng(30000, 30000, 64) << QSize(30000, 30000);
    // The limit counts pixels, not bytes or sides: 16000 x 8000 is 128,000,000 and passes, while
    // one more line makes 128,016,000 and is refused.
    QTest::newRow("1-bit PNG 16000 x 8001, one line over") << monoPng(16000, 8001, 64) << QSize(16000, 8001);
    QTest::newRow("1-bit PNG 16000 x 8000, at the limit") << monoPng(16000, 8000, 64) << QSize();
    QTest::newRow("JPEG claiming 20000 x 20000")
            << withFrameSize(jpegOf(quadrants()), 20000, 20000) << QSize(20000, 20000);
    // Nothing follows the header, so the 144,000,000 pixels can be known from these few bytes
    // alone.
    QTest::newRow("PBM header 12000 x 12000") << QByteArray("P4\n12000 12000\n") << QSize(12000, 12000);
}

void TestPictureReader::tooLarge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, refused);
    QVERIFY(!bytes.isEmpty());
    // Keeps the test data small whatever size it claims: 30000 x 30000 at one bit per pixel would
    // be about 112 MB unpacked.
    QVERIFY(bytes.size() < 64 * 1024);

    const QString path = writeFile(m_dir.filePath(QStringLiteral("large")), bytes);
    PictureReader fromFile;
    PictureReader fromDevice;
    const QImage image = fromFile.read(path);
    const QImage fromBytes = readBytes(fromDevice, bytes);
    // A default QSize is invalid and marks the row at the limit. Its data is cut short, so reading
    // may still fail; the row only demands that the failure is not TooLarge.
    if (!refused.isValid()) {
        QVERIFY(fromFile.error() != PictureReader::TooLarge);
        QVERIFY(fromDevice.error() != PictureReader::TooLarge);
        return;
    }
    // Pointers, so that the loop looks at the two readers that did the reading.
    for (const PictureReader *reader : {&fromFile, &fromDevice}) {
        QCOMPARE(reader->error(), PictureReader::TooLarge);
        QCOMPARE(reader->refusedSize(), refused);
        QCOMPARE(reader->errorString(), QStringLiteral("the picture is too large: %1 x %2 pixels, at most 128 megapixels")
                                                .arg(refused.width())
                                                .arg(refused.height()));
    }
    QVERIFY(image.isNull());
    QVERIFY(fromBytes.isNull());
}

void TestPictureReader::unreadable_data()
{
    QTest::addColumn<QString>("name");
    // QByteArray() is null and QByteArray("") is empty but not null. The test relies on that
    // difference to tell a missing file from an empty one.
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all

    const QByteArray png = encoded(quadrants(), "PNG");
    QTest::newRow("missing file") << "missing.png" << QByteArray();
    QTest::newRow("empty file") << "empty.png" << QByteArray("");
    QTest::newRow("text named like a picture") << "notes.jpg" << QByteArray("just some text\n");
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so a cut at 40 keeps the picture's
    // size but no pixel data. The failure must therefore come from decoding, not from the header.
    QTest::newRow("truncated PNG") << "truncated.png" << png.left(40);
}

void TestPictureReader::unreadable()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    QString path = m_dir.filePath(name);
    // For a null array the path is left pointing at a file that was never written.
    if (!bytes.isNull())
        path = writeFile(m_dir.filePath(name), bytes);
    QVERIFY(!path.isEmpty());

    PictureReader reader;
    QVERIFY(reader.read(path).isNull());
    QCOMPARE(reader.error(), PictureReader::Unreadable);
    // A refused size belongs to TooLarge only; for other errors it has to stay invalid.
    QVERIFY(!reader.refusedSize().isValid());
    // Only the fixed start is compared; the reason in the parentheses is left open.
    QVERIFY2(reader.errorString().startsWith(QLatin1String("not a readable picture (")),
             qPrintable(reader.errorString()));
}

void TestPictureReader::errorClearedBySuccess()
{
    PictureReader reader;
    // One reader serves both reads here, unlike in the other tests: the first leaves an error, a
    // refused size and a message behind, and the second must clear all three.
    QVERIFY(readBytes(reader, monoPng(30000, 30000, 8)).isNull());
    QCOMPARE(reader.error(), PictureReader::TooLarge);

    QCOMPARE(readBytes(reader, jpegOf(quadrants())).size(), QSize(64, 32));
    QCOMPARE(reader.error(), PictureReader::NoError);
    QVERIFY(!reader.refusedSize().isValid());
    QVERIFY(reader.errorString().isEmpty());
}

// What the window's pixmap holds a picture as, for pictures of every format,
// opaque and translucent.
void TestPictureReader::asDisplayed_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImage::Format>("format");

    // With a width of 23, a 1-bit row ends inside its third byte and a 16-bit row takes 46 bytes,
    // padded to 48. Code that ignores the padding of the lines would show up.
    QImage opaque(23, 17, QImage::Format_ARGB32);
    QImage translucent(23, 17, QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            // Each channel stays within 8 bits: 22 * 11 is 242, 16 * 15 is 240, and 22 * 16 = 352
            // is masked to 96.
            opaque.setPixel(x, y, qRgb(x * 11, y * 15, (x * y) & 0xff));
            // Pixels where x + y is odd are opaque, the others have an alpha of x * 10, from 0 in
            // the first column to 220 in the last.
            translucent.setPixel(x, y, qRgba(x * 11, y * 15, (x * y) & 0xff, (x + y) & 1 ? 255 : x * 10));
        }
    }
    QImage oneTranslucentPixel = opaque;
    // The very last pixel, one step below opaque: a search for translucency that stops early or
    // skips the end would miss it. Writing detaches the copy, so opaque itself stays unchanged.
    oneTranslucentPixel.setPixel(22, 16, qRgba(10, 20, 30, 254));

    const struct
    {
        QImage::Format format;
        const char *name;
    } formats[] = {
        {QImage::Format_RGB32, "RGB32"},
        {QImage::Format_ARGB32, "ARGB32"},
        {QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied"},
        {QImage::Format_RGB888, "RGB888"},
        {QImage::Format_BGR888, "BGR888"},
        {QImage::Format_RGB16, "RGB16"},
        {QImage::Format_RGB666, "RGB666"},
        {QImage::Format_RGB444, "RGB444"},
        {QImage::Format_ARGB4444_Premultiplied, "ARGB4444_Premultiplied"},
        {QImage::Format_ARGB8565_Premultiplied, "ARGB8565_Premultiplied"},
        {QImage::Format_RGBX8888, "RGBX8888"},
        {QImage::Format_RGBA8888, "RGBA8888"},
        {QImage::Format_RGBA8888_Premultiplied, "RGBA8888_Premultiplied"},
        {QImage::Format_BGR30, "BGR30"},
        {QImage::Format_A2RGB30_Premultiplied, "A2RGB30_Premultiplied"},
        {QImage::Format_RGBA64, "RGBA64"},
        {QImage::Format_RGBA64_Premultiplied, "RGBA64_Premultiplied"},
        {QImage::Format_Grayscale8, "Grayscale8"},
        {QImage::Format_Grayscale16, "Grayscale16"},
        {QImage::Format_Alpha8, "Alpha8"},
        {QImage::Format_Indexed8, "Indexed8"},
        {QImage::Format_Mono, "Mono"},
        {QImage::Format_MonoLSB, "MonoLSB"},
    };
    // Formats without alpha lose the translucency in the conversion, so their translucent rows
    // hold an opaque picture.
    for (const auto &f : formats) {
        QTest::addRow("opaque %s", f.name) << opaque.convertToFormat(f.format) << f.format;
        QTest::addRow("translucent %s", f.name) << translucent.convertToFormat(f.format) << f.format;
        QTest::addRow("one translucent pixel %s", f.name) << oneTranslucentPixel.convertToFormat(f.format)
                                                          << f.format;
    }

    // Colour tables with a translucent entry, used or not.
    QImage indexed(8, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 100, 50), qRgba(0, 0, 255, 100)});
    // Every pixel uses entry 1, so the translucent entry 2 is in the table but in no pixel.
    indexed.fill(1);
    QTest::newRow("Indexed8, translucent entry unused") << indexed << QImage::Format_Indexed8;
    // The row added above keeps its own picture, as setPixel detaches from shared data; only the
    // next row has a pixel using entry 2.
    indexed.setPixel(3, 2, 2);
    QTest::newRow("Indexed8, translucent entry used") << indexed << QImage::Format_Indexed8;
    QImage mono(9, 5, QImage::Format_Mono);
    mono.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255)});
    // All pixels take entry 1, the opaque white. At a width of 9, each line spills one bit into a
    // second byte.
    mono.fill(1);
    QTest::newRow("Mono, transparent entry unused") << mono << QImage::Format_Mono;
    // Opaque once narrowed to 8 bits, translucent at its own width.
    QImage nearlyOpaque(5, 3, QImage::Format_RGBA64);
    nearlyOpaque.fill(QColor::fromRgba64(QRgba64::fromRgba64(40000, 30000, 20000, 65534)));
    QTest::newRow("RGBA64, alpha 65534") << nearlyOpaque << QImage::Format_RGBA64;
    QTest::newRow("null picture") << QImage() << QImage::Format_Invalid;
}

void TestPictureReader::asDisplayed()
{
    QFETCH(QImage, image);
    QFETCH(QImage::Format, format);
    // Makes sure the row really holds the format it is named after; a failed conversion would give
    // a null image, whose format is Format_Invalid.
    QCOMPARE(image.format(), format);

    const QImage displayed = PictureReader::asDisplayed(image);
    // The expected image is made by QPixmap during the run, so the test follows the platform's own
    // choice of format instead of a fixed list.
    const QImage expected = QPixmap::fromImage(image).toImage();
    QCOMPARE(displayed.format(), expected.format());
    QCOMPARE(displayed, expected);
}

// QPixmap needs a GUI application, so the variants of this macro without one would not do.
QTEST_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
