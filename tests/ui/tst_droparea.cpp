/*
 * Sends made-up drag and drop events to a DropArea and checks its text, its background role, the
 * picture it shows and its imageDropped signal. initTestCase() writes good and bad picture files
 * once into a temporary folder, and the tests share their paths. Most tests build a QMimeData and
 * pass it through enter() or dropOn(), which deliver the events directly, with no real drag. The
 * data tables cover which part of the dropped data is used, which error text shows, and which way
 * up a photo comes out.
 */
#include "droparea.h"
#include "testpictures.h"

#include <QtTest>
#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>

using namespace TestPictures;

Q_DECLARE_METATYPE(QMimeData *)

class TestDropArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsIdle();
    void dragEnterAcceptsAnything();
    void dragLeaveGoesIdle();
    void drop_data();
    void drop();
    void pictureIsUpright_data();
    void pictureIsUpright();
    void sizeHintKeptWhilePictureShows();
    void newDragAfterError();
    void clearRemovesPicture();

private:
    QString writeImage(const QString &name, const QSize &size, Qt::GlobalColor color);
    static void enter(DropArea &area, QMimeData *data);
    static bool dropOn(DropArea &area, QMimeData *data);

    // Removes the folder and its files when the test object goes. The paths below are set in
    // initTestCase() and only read afterwards.
    QTemporaryDir m_dir;
    QString m_small;
    QString m_wide;
    QString m_tall;
    QString m_textNamedPng;
    QString m_truncatedPng;
    QString m_tooLarge;
};

// The file format follows from the suffix of the name. Returns an empty path when saving fails,
// which initTestCase() checks for.
QString TestDropArea::writeImage(const QString &name, const QSize &size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        return QString();
    return path;
}

// The event only points to the data, so the caller keeps the data alive and owns it.
void TestDropArea::enter(DropArea &area, QMimeData *data)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &event);
}

// Sends enter, move and drop in the order of a real drag. The result tells only how the drop
// itself was answered; the answers to enter and move are not looked at.
bool TestDropArea::dropOn(DropArea &area, QMimeData *data)
{
    enter(area, data);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &move);
    QDropEvent event(QPointF(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

void TestDropArea::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The three good files differ in size as well as format, so drop() can tell by the size which
    // one was used.
    m_small = writeImage(QStringLiteral("small.png"), QSize(16, 8), Qt::red);
    m_wide = writeImage(QStringLiteral("wide.bmp"), QSize(40, 10), Qt::green);
    m_tall = writeImage(QStringLiteral("tall.jpg"), QSize(10, 40), Qt::blue);
    m_textNamedPng = writeFile(m_dir.filePath(QStringLiteral("notes.png")), "just some text\n");
    QFile png(m_small);
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The 40 bytes hold the 8-byte PNG signature and the 25-byte header chunk and end inside the
    // next chunk, so the size can be read but no pixels.
    m_truncatedPng = writeFile(m_dir.filePath(QStringLiteral("broken.png")), png.read(40));
    // Claims 900 million pixels, far over the limit of 128 megapixels named in the expected
    // message, but carries data for 64 lines only.
    m_tooLarge = writeFile(m_dir.filePath(QStringLiteral("bomb.png")), monoPng(30000, 30000, 64));
    QVERIFY(!m_small.isEmpty() && !m_wide.isEmpty() && !m_tall.isEmpty());
    QVERIFY(!m_textNamedPng.isEmpty() && !m_truncatedPng.isEmpty() && !m_tooLarge.isEmpty());
}

void TestDropArea::startsIdle()
{
    DropArea area;
    QVERIFY(area.acceptDrops());
    QCOMPARE(area.text(), QStringLiteral("<Drop Images Here>"));
    QCOMPARE(area.backgroundRole(), QPalette::Dark);
}

// Entering does not sort out unusable data: text is accepted here and turned down only at the
// drop, as the "plain text" row of drop_data() shows.
void TestDropArea::dragEnterAcceptsAnything()
{
    DropArea area;
    QMimeData data;
    data.setText(QStringLiteral("not a picture"));
    // Built here instead of through enter(), because the event's own answer is checked.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &event);

    QVERIFY(event.isAccepted());
    QCOMPARE(event.dropAction(), Qt::CopyAction);
    QCOMPARE(area.text(), QStringLiteral("<Drop Here>"));
    QCOMPARE(area.backgroundRole(), QPalette::Highlight);
}

void TestDropArea::dragLeaveGoesIdle()
{
    DropArea area;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_small)});
    enter(area, &data);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&area, &leave);

    QCOMPARE(area.text(), QStringLiteral("<Drop Images Here>"));
    QCOMPARE(area.backgroundRole(), QPalette::Dark);
}

// An invalid QVariant, an empty list or an empty string leaves that kind of data out of the drop.
// Rows that expect a picture leave expectedText empty, since drop() then checks that no text
// shows.
void TestDropArea::drop_data()
{
    QTest::addColumn<QVariant>("imageData");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QSize>("pictureSize"); // invalid: no picture expected
    QTest::addColumn<QString>("expectedText");

    // The first text is for drops that offer image data or a URL that gives no picture, the second
    // for drops that offer neither.
    const QString invalid = QStringLiteral("Invalid image file");
    const QString unusable = QStringLiteral("Cannot display data");
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    const auto file = [](const QString &path) { return QUrl::fromLocalFile(path).toString(); };

    QTest::newRow("image data") << QVariant(image) << QStringList() << QString() << QSize(30, 20)
                                << QString();
    QTest::newRow("pixmap data") << QVariant(QPixmap::fromImage(image)) << QStringList()
                                 << QString() << QSize(30, 20) << QString();
    QTest::newRow("one image file") << QVariant() << QStringList{file(m_small)} << QString()
                                    << QSize(16, 8) << QString();
    // Only the first file is used: 40 x 10 is the size of m_wide.
    QTest::newRow("three image files, first one used")
            << QVariant() << QStringList{file(m_wide), file(m_small), file(m_tall)} << QString()
            << QSize(40, 10) << QString();
    // The picture is 30 x 20 as in the image data, not 10 x 40 as in the file.
    QTest::newRow("image data wins over a URL")
            << QVariant(image) << QStringList{file(m_tall)} << QString() << QSize(30, 20)
            << QString();
    QTest::newRow("text file named like an image")
            << QVariant() << QStringList{file(m_textNamedPng)} << QString() << QSize() << invalid;
    QTest::newRow("truncated image file")
            << QVariant() << QStringList{file(m_truncatedPng)} << QString() << QSize() << invalid;
    QTest::newRow("file too large")
            << QVariant() << QStringList{file(m_tooLarge)} << QString() << QSize()
            << QStringLiteral("Invalid image file: the picture is too large, 30000 x 30000 pixels, at most 128 "
                              "megapixels");
    // A valid QVariant around a null QImage, unlike the bare QVariant() of other rows, so drop()
    // does set it as image data.
    QTest::newRow("null image data") << QVariant(QImage()) << QStringList() << QString() << QSize()
                                     << invalid;
    // Image data that fails is an error at once; the good file beside it is not tried.
    QTest::newRow("null image data before a good file")
            << QVariant(QImage()) << QStringList{file(m_small)} << QString() << QSize() << invalid;
    // The drop says it has image data, but the value is a string that converts to no picture.
    QTest::newRow("image data that is no picture")
            << QVariant(QStringLiteral("pixels")) << QStringList() << QString() << QSize() << invalid;
    QTest::newRow("missing file") << QVariant()
                                  << QStringList{file(m_dir.filePath(QStringLiteral("gone.png")))}
                                  << QString() << QSize() << invalid;
    QTest::newRow("web link") << QVariant()
                              << QStringList{QStringLiteral("https://www.example.com/picture.png")}
                              << QString() << QSize() << invalid;
    // The first URL decides: the good file after the link is not used in its place.
    QTest::newRow("web link before a good file")
            << QVariant()
            << QStringList{QStringLiteral("https://www.example.com/a.png"), file(m_small)}
            << QString() << QSize() << invalid;
    QTest::newRow("plain text") << QVariant() << QStringList() << QStringLiteral("hello")
                                << QSize() << unusable;
    QTest::newRow("nothing at all") << QVariant() << QStringList() << QString() << QSize()
                                    << unusable;
}

void TestDropArea::drop()
{
    QFETCH(QVariant, imageData);
    QFETCH(QStringList, urls);
    QFETCH(QString, plainText);
    QFETCH(QSize, pictureSize);
    QFETCH(QString, expectedText);

    QMimeData data;
    // Set only what the row names, since the mere presence of image data can change the outcome,
    // as the row with null image data before a good file shows.
    if (imageData.isValid())
        data.setImageData(imageData);
    if (!urls.isEmpty()) {
        QList<QUrl> list;
        for (const QString &url : urls)
            list.append(QUrl(url));
        data.setUrls(list);
    }
    if (!plainText.isEmpty())
        data.setText(plainText);

    DropArea area;
    QSignalSpy dropped(&area, &DropArea::imageDropped);
    // Holds for the bad rows too: the area accepts the drop itself and reports the trouble by its
    // text.
    QVERIFY(dropOn(area, &data));

    QCOMPARE(area.backgroundRole(), QPalette::Dark);
    if (pictureSize.isValid()) {
        QCOMPARE(dropped.size(), 1);
        const QPixmap sent = dropped.first().first().value<QPixmap>();
        QCOMPARE(sent.size(), pictureSize);
        QCOMPARE(area.pixmap(Qt::ReturnByValue).size(), pictureSize);
        // Equal keys mean that the picture sent and the one shown share the same pixels, not just
        // the same size.
        QCOMPARE(sent.cacheKey(), area.pixmap(Qt::ReturnByValue).cacheKey());
        QVERIFY(area.text().isEmpty());
    } else {
        QCOMPARE(dropped.size(), 0);
        QCOMPARE(area.text(), expectedText);
        QVERIFY(area.pixmap(Qt::ReturnByValue).isNull());
    }
}

// A photo file is shown and handed on the way up its orientation tag says;
// image data from another program comes as pixels and is used as it comes.
void TestDropArea::pictureIsUpright_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<bool>("asImageData");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<int>>("corners");

    const QByteArray plain = jpegOf(quadrants());
    const QVector<int> asStored{TopLeft, TopRight, BottomLeft, BottomRight};
    QTest::newRow("file without tag") << plain << false << QSize(64, 32) << asStored;
    // The stored bottom right corner comes out at the top left. The size stays 64 x 32, so only
    // the corners tell this from an untagged file.
    QTest::newRow("file, tag 3: half turn")
            << withOrientation(plain, 3) << false << QSize(64, 32)
            << QVector<int>{BottomRight, BottomLeft, TopRight, TopLeft};
    // Width and height swap, and the left edge becomes the top: the stored bottom left lands at
    // the top left, the stored top left at the top right.
    QTest::newRow("file, tag 6: quarter turn clockwise")
            << withOrientation(plain, 6) << false << QSize(32, 64)
            << QVector<int>{BottomLeft, TopLeft, BottomRight, TopRight};
    // Here the right edge becomes the top, so the stored top right lands at the top left.
    QTest::newRow("file, tag 8: quarter turn anticlockwise")
            << withOrientation(plain, 8) << false << QSize(32, 64)
            << QVector<int>{TopRight, BottomRight, TopLeft, BottomLeft};
    // Same bytes as the tag 6 file above, but handed over as pixels, so the size and corners stay
    // as stored.
    QTest::newRow("image data of a photo with tag 6")
            << withOrientation(plain, 6) << true << QSize(64, 32) << asStored;
}

void TestDropArea::pictureIsUpright()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(bool, asImageData);
    QFETCH(QSize, size);
    QFETCH(QVector<int>, corners);

    QMimeData data;
    if (asImageData) {
        // The stored pixels, as a program that knows nothing of the tag hands them over.
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        data.setImageData(reader.read());
    } else {
        // Each file row writes the same name again, replacing the photo of the row before.
        const QString path = writeFile(m_dir.filePath(QStringLiteral("photo.jpg")), jpeg);
        QVERIFY(!path.isEmpty());
        data.setUrls({QUrl::fromLocalFile(path)});
    }
    DropArea area;
    QSignalSpy dropped(&area, &DropArea::imageDropped);
    QVERIFY(dropOn(area, &data));

    QCOMPARE(dropped.size(), 1);
    const QImage sent = dropped.first().first().value<QPixmap>().toImage();
    QCOMPARE(sent.size(), size);
    // Corners are matched to the closest colour, so small shifts from JPEG compression do not
    // matter.
    QCOMPARE(cornersOf(sent), corners);
    QCOMPARE(cornersOf(area.pixmap(Qt::ReturnByValue).toImage()), corners);
}

// A picture far larger than the area shows cropped and asks for no more room
// than the idle area does.
void TestDropArea::sizeHintKeptWhilePictureShows()
{
    DropArea area;
    area.show();
    // Taken before any drag, as the measure for the picture and for the cleared area alike.
    const QSize idleHint = area.sizeHint();
    const QSize idleMinimum = area.minimumSizeHint();

    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    QMimeData data;
    data.setImageData(big);
    enter(area, &data);
    QVERIFY(dropOn(area, &data));
    // The picture is kept at full size, so the unchanged hints below do not come from scaling it
    // down.
    QCOMPARE(area.pixmap(Qt::ReturnByValue).size(), QSize(3000, 2000));
    QCOMPARE(area.sizeHint(), idleHint);
    QCOMPARE(area.minimumSizeHint(), idleMinimum);

    area.clear();
    QCOMPARE(area.sizeHint(), idleHint);
    QCOMPARE(area.minimumSizeHint(), idleMinimum);
}

void TestDropArea::newDragAfterError()
{
    DropArea area;
    QSignalSpy dropped(&area, &DropArea::imageDropped);
    QMimeData bad;
    bad.setUrls({QUrl::fromLocalFile(m_textNamedPng)});
    // The result is not needed; what counts is the error text it leaves behind.
    dropOn(area, &bad);
    QCOMPARE(area.text(), QStringLiteral("Invalid image file"));

    QMimeData good;
    good.setUrls({QUrl::fromLocalFile(m_tall)});
    // Entered on its own to see the error text replaced before the drop; dropOn() then sends an
    // enter event again.
    enter(area, &good);
    QCOMPARE(area.text(), QStringLiteral("<Drop Here>"));
    QVERIFY(dropOn(area, &good));
    // The spy has counted since before the bad drop, so a single signal also shows that the bad
    // file sent none.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(area.pixmap(Qt::ReturnByValue).size(), QSize(10, 40));
}

void TestDropArea::clearRemovesPicture()
{
    DropArea area;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_small)});
    dropOn(area, &data);
    // Makes sure there is a picture to remove, or the checks after clear() would prove nothing.
    QVERIFY(!area.pixmap(Qt::ReturnByValue).isNull());

    area.clear();
    // clear() has to bring back the text and background that startsIdle() finds on a new area, not
    // just drop the picture.
    QVERIFY(area.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(area.text(), QStringLiteral("<Drop Images Here>"));
    QCOMPARE(area.backgroundRole(), QPalette::Dark);
}

QTEST_MAIN(TestDropArea)

#include "tst_droparea.moc"
