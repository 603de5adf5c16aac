// Pictures written one after another, split again by their own structure,
// however the bytes arrive; broken pieces do not swallow the pictures after
// them.

#include "framesplitter.h"
#include "testpictures.h"

#include <QImage>
#include <QtTest>

#include <cstring>

namespace {

using Kind = FrameSplitter::Kind;

// The seed goes into all three channels, so different seeds give different pictures and the same
// seed the same one. At (1, 1) seed 1 gives red 37, green 92 and blue 14.
QImage picture(int seed)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * seed * 37) % 256, (y * 91 + seed) % 256, (x * y + seed * 13) % 256));
    }
    return image;
}

QByteArray png(int seed)
{
    return TestPictures::encoded(picture(seed), "PNG");
}

QByteArray jpeg(int seed)
{
    return TestPictures::encoded(picture(seed), "JPEG");
}

// A JPEG segment: marker, then a length that counts itself.
QByteArray segment(uchar marker, const QByteArray &payload)
{
    // The length field has 16 bits and includes its own two bytes: a payload of 65 bytes gives 67,
    // written as 0x00 0x43, and at most 65533 bytes of payload fit.
    const int length = payload.size() + 2;
    return QByteArray("\xff") + char(marker) + char(length >> 8) + char(length & 0xff) + payload;
}

// The same picture with a frame header that declares `width` x `height` pixels.
QByteArray declaring(QByteArray jpeg, int width, int height)
{
    // Needs a baseline frame header (0xff 0xc0) in the picture. Height and width follow marker,
    // length and precision, high byte first: a width of 4000 becomes 0x0f 0xa0.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

// The CRC that closes a PNG chunk, worked out bit by bit from the low end. Start value and final
// inversion both belong to it; without them no chunk built here would pass a check.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// Each cast to char keeps the low 8 bits of the shifted value, so 13 becomes 00 00 00 0d.
QByteArray bigEndian(quint32 value)
{
    return QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
}

// A PNG chunk whose length field says `length`; its data are `data`.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data, quint32 length)
{
    // The checksum covers type and data but not the length field, as PNG defines it.
    return bigEndian(length) + type + data + bigEndian(crc32(type + data));
}

// Bytes that hold both signatures and markers, as compressed data may.
QByteArray lookalikes(int size)
{
    // A whole PNG follows the loose signature and markers, so a search for the next picture inside
    // chunk data would find a false one. The last repetition is cut to reach the exact size.
    const QByteArray pattern = QByteArray("\x89PNG\r\n\x1a\n\x12\xff\xd8\xff\xd9\x34", 14) + png(5);
    QByteArray bytes;
    bytes.reserve(size + pattern.size());
    while (bytes.size() < size)
        bytes += pattern;
    bytes.resize(size);
    return bytes;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Png: return QStringLiteral("png");
    case Kind::Jpeg: return QStringLiteral("jpeg");
    case Kind::Broken: return QStringLiteral("broken");
    }
    return QString();
}

} // namespace

// Each test feeds fresh FrameSplitter objects and compares the pieces with what was put in. QTest
// runs a slot once for each row of the _data slot that shares its name.
class TestFrameSplitter : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void pictureComesOutWhenComplete();
    void tooLargeIsLetGo_data();
    void tooLargeIsLetGo();
};

void TestFrameSplitter::split_data()
{
    QTest::addColumn<QByteArrayList>("parts");  // written one after another
    QTest::addColumn<QStringList>("kinds");     // the kind of each part as it comes out

    const QByteArray png1 = png(1), png2 = png(2), jpeg1 = jpeg(3), jpeg2 = jpeg(4);

    // A thumbnail inside the metadata has its own start and end markers.
    QByteArray withThumbnail = jpeg1.left(2) + segment(0xe1, QByteArray("Exif\0\0", 6) + jpeg2) + jpeg1.mid(2);

    // Entropy-coded data with stuffed bytes, restart markers, fill bytes and
    // a second scan, as progressive pictures have.
    const QByteArray scanHeader = segment(0xda, QByteArray("\x01\x01\x00\x00\x3f\x00", 6));
    // After 0x12 comes a stuffed 0xff 0x00, then the restart marker 0xff 0xd0, then an 0xff as
    // fill before 0xff 0xd1. None of these may end the picture, nor may the table segment and the
    // second scan header.
    const QByteArray handMade = QByteArray("\xff\xd8", 2) + segment(0xdb, QByteArray(65, '\x01'))
                                + scanHeader + QByteArray("\x12\xff\x00\x34\xff\xd0\x56\xff\xff\xd1\x78", 11)
                                + segment(0xc4, QByteArray(20, '\x02')) + scanHeader
                                + QByteArray("\x9a\xff\x00", 3) + QByteArray("\xff\xd9", 2);

    const QByteArray lying = declaring(jpeg1, 4000, 3000);

    QByteArray damaged = png1;
    // One flipped bit leaves the size as it was, so only the content can give the damage away.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x40);

    // SkipEmptyParts turns the empty kinds of the first row into an empty list rather than a list
    // with one empty string.
    auto row = [](const char *name, const QByteArrayList &parts, const char *kinds) {
        QTest::newRow(name) << parts << QString::fromLatin1(kinds).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    row("nothing", {}, "");
    row("one PNG", {png1}, "png");
    row("PNGs", {png1, png2, png1}, "png png png");
    row("JPEGs", {jpeg1, jpeg2}, "jpeg jpeg");
    row("PNG and JPEG mixed", {png1, jpeg1, png2, jpeg2}, "png jpeg png jpeg");
    row("JPEG with a picture in its metadata", {withThumbnail, png1}, "jpeg png");
    row("JPEG with stuffed bytes, restarts and two scans", {handMade, jpeg1}, "jpeg jpeg");
    row("text between pictures", {png1, "not a picture\n", png2}, "png broken png");
    row("text before the first picture", {"\n", jpeg1}, "broken jpeg");
    // The 0xff 0xd8 directly before the next PNG looks like the start of a JPEG, yet all eight
    // bytes have to come out as one broken piece.
    row("marker bytes between pictures", {jpeg1, QByteArray("\xff\xff\x00\x89PN\xff\xd8", 8), png1},
        "jpeg broken png");
    row("damaged PNG", {damaged, png2}, "broken png");
    row("PNG cut short before another", {png1.left(png1.size() / 2), png2}, "broken png");
    row("PNG cut short in its signature", {png1.left(5), png2}, "broken png");
    row("JPEG cut short in its data before another", {jpeg1.left(jpeg1.size() - 40), jpeg2}, "broken jpeg");
    row("JPEG cut short in its header before another", {jpeg1.left(30), png1}, "broken png");
    row("PNG cut short at the end", {png1, png2.left(100)}, "png broken");
    row("JPEG cut short at the end", {jpeg1, jpeg2.left(jpeg2.size() - 1)}, "jpeg broken");
    row("text at the end", {png1, "\n"}, "png broken");
    row("JPEG declaring more pixels than its data hold", {lying, png1}, "broken png");
}

void TestFrameSplitter::split()
{
    QFETCH(QByteArrayList, parts);
    QFETCH(QStringList, kinds);

    const QByteArray stream = parts.join();
    // The same pieces whatever the sizes of the reads.
    for (const int chunk : {1, 7, 4096, int(stream.size()) + 1}) {
        // Reads of 1 and 7 bytes cut through signatures, markers and length fields; the last size
        // hands over the whole stream at once.
        FrameSplitter splitter;
        for (int at = 0; at < stream.size(); at += chunk)
            splitter.append(stream.mid(at, chunk));
        splitter.finish();

        QStringList seen;
        QByteArrayList pieces;
        FrameSplitter::Piece piece;
        while (splitter.takeNext(&piece)) {
            seen << kindName(piece.kind);
            pieces << piece.bytes;
            QCOMPARE(piece.problem.isEmpty(), piece.kind != Kind::Broken);
        }
        QCOMPARE(seen, kinds);
        // Broken pieces too must come back byte for byte, so the pieces joined are the stream
        // again.
        QCOMPARE(pieces, parts);
        QCOMPARE(splitter.bufferedBytes(), qint64(0));
    }
}

void TestFrameSplitter::pictureComesOutWhenComplete()
{
    const QByteArray first = png(1), second = jpeg(2);
    FrameSplitter splitter;
    FrameSplitter::Piece piece;
    // One byte short of its end the picture must still be held back. The next read completes it
    // and brings the start of the second, which must not leak into the first.
    splitter.append(first.left(first.size() - 1));
    QVERIFY(!splitter.takeNext(&piece));
    splitter.append(first.right(1) + second.left(10));
    QVERIFY(splitter.takeNext(&piece));
    QCOMPARE(piece.bytes, first);
    QVERIFY(!splitter.takeNext(&piece));
    splitter.append(second.mid(10));
    QVERIFY(splitter.takeNext(&piece));
    QCOMPARE(piece.kind, Kind::Jpeg);
    QCOMPARE(piece.bytes, second);
}

void TestFrameSplitter::tooLargeIsLetGo_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QString>("problem");

    const QString tooLarge = QStringLiteral("picture larger than 64 MiB");
    const QByteArray ihdr = pngChunk("IHDR", QByteArray("\0\0\x01\0\0\0\x01\0\x08\x02\0\0\0", 13), 13);
    const QByteArray pngStart = QByteArray("\x89PNG\r\n\x1a\n", 8) + ihdr;
    const QByteArray iend = pngChunk("IEND", QByteArray(), 0);
    constexpr int MiB = 1024 * 1024;

    // Chunks of 1 MiB, each whole and checked as long as they fit.
    const QByteArray idat = pngChunk("IDAT", lookalikes(MiB), MiB);
    // 66 chunks of 1 MiB pass the 64 MiB named in the expected problem, though each chunk by
    // itself is sound.
    QByteArray manyChunks = pngStart;
    for (int i = 0; i < 66; ++i)
        manyChunks += idat;
    QTest::newRow("PNG of many chunks") << manyChunks + iend << tooLarge;

    // Its length alone tells that it is too large.
    const int hugeLength = FrameSplitter::MaxPieceBytes + MiB;
    QByteArray oneChunk = pngStart + bigEndian(quint32(hugeLength)) + "IDAT" + lookalikes(hugeLength) + "crc!";
    QTest::newRow("PNG of one huge chunk") << oneChunk + iend << tooLarge;

    QByteArray scan = jpeg(1);
    const int scanStart = scan.indexOf(QByteArray("\xff\xda", 2));
    // The scan header's length counts itself but not the marker, so a length of 12 puts the data
    // at scanStart + 14.
    const int scanData = scanStart + 2 + ((uchar(scan.at(scanStart + 2)) << 8) | uchar(scan.at(scanStart + 3)));
    QByteArray filler(FrameSplitter::MaxPieceBytes + MiB, '\x12');
    // 16 steps of 4093 make 65488, so from one read of 64 KiB to the next the signatures move by
    // 48 bytes. The filler has no 0xff, so no marker comes before the final one.
    for (int i = 0; i + 8 < filler.size(); i += 4093)
        std::memcpy(filler.data() + i, "\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("JPEG with a huge scan") << scan.left(scanData) + filler + "\xff\xd9" << tooLarge;

    QTest::newRow("bytes that are no picture")
            << QByteArray(FrameSplitter::MaxPieceBytes + MiB, 'x') << QStringLiteral("not a PNG or JPEG picture");
}

void TestFrameSplitter::tooLargeIsLetGo()
{
    QFETCH(QByteArray, refused);
    QFETCH(QString, problem);

    // Comes out once, without its bytes, and the picture after it whole;
    // nothing past the limit is kept.
    const QByteArray next = png(2);
    const QByteArray stream = refused + next;
    constexpr int Read = 64 * 1024;
    FrameSplitter splitter;
    // takeNext() is not called in this loop, so the splitter has to drop the bytes by itself as
    // they come in. The bound below allows one read above the limit.
    qint64 mostBuffered = 0;
    for (int at = 0; at < stream.size(); at += Read) {
        splitter.append(stream.mid(at, Read));
        mostBuffered = qMax(mostBuffered, splitter.bufferedBytes());
    }
    splitter.finish();
    QVERIFY2(mostBuffered <= FrameSplitter::MaxPieceBytes + Read, qPrintable(QString::number(mostBuffered)));

    FrameSplitter::Piece piece;
    QVERIFY(splitter.takeNext(&piece));
    QCOMPARE(piece.kind, Kind::Broken);
    QCOMPARE(piece.problem, problem);
    QCOMPARE(piece.bytes, QByteArray());
    QVERIFY(splitter.takeNext(&piece));
    QCOMPARE(piece.kind, Kind::Png);
    QCOMPARE(piece.bytes, next);
    QVERIFY(!splitter.takeNext(&piece));
}

QTEST_GUILESS_MAIN(TestFrameSplitter)

#include "tst_framesplitter.moc"
