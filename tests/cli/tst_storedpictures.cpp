// Where peltactl's pictures come from, handed out as stored with their
// orientation tag, for the encoder to turn once: a file or standard input
// (PictureSource), a watched file (PictureLoader), a stream and a folder
// (FrameReader). Turned upright, each is the picture the window holds of the
// same file, in the same format.

#include "framereader.h"
#include "pictureloader.h"
#include "picturereader.h"
#include "picturesource.h"
#include "storedpicture.h"
#include "testpictures.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

Q_DECLARE_METATYPE(QImageIOHandler::Transformations)

namespace {

// A picture as a source hands it out: as stored, with the tag given, and,
// turned upright, what the window holds of the same file.
void compareWithWindow(const StoredPicture &stored, const QString &file,
                       QImageIOHandler::Transformations orientation)
{
    PictureReader reader;
    const QImage upright = PictureReader::asDisplayed(reader.read(file));
    QVERIFY(!upright.isNull());
    QCOMPARE(stored.orientation, orientation);
    QCOMPARE(stored.image.size(), quadrants().size());
    QCOMPARE(stored.image.format(), upright.format());
    QCOMPARE(stored.upright(), upright);
}

} // namespace

class TestStoredPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedAndUpright_data();
    void storedAndUpright();

private:
    QTemporaryDir m_dir;
};

void TestStoredPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestStoredPictures::storedAndUpright_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QImageIOHandler::Transformations>("orientation");

    QTest::newRow("1 as stored") << 1 << QImageIOHandler::Transformations(QImageIOHandler::TransformationNone);
    QTest::newRow("2 mirrored") << 2 << QImageIOHandler::Transformations(QImageIOHandler::TransformationMirror);
    QTest::newRow("3 half turn") << 3 << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate180);
    QTest::newRow("4 flipped") << 4 << QImageIOHandler::Transformations(QImageIOHandler::TransformationFlip);
    QTest::newRow("5 transposed")
            << 5 << QImageIOHandler::Transformations(QImageIOHandler::TransformationFlipAndRotate90);
    QTest::newRow("6 quarter turn") << 6 << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate90);
    QTest::newRow("7 transversed")
            << 7 << QImageIOHandler::Transformations(QImageIOHandler::TransformationMirrorAndRotate90);
    QTest::newRow("8 three quarter turns")
            << 8 << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate270);
}

void TestStoredPictures::storedAndUpright()
{
    QFETCH(int, tag);
    QFETCH(QImageIOHandler::Transformations, orientation);

    const QByteArray jpeg = withOrientation(jpegOf(quadrants()), tag);
    const QString file = writeFile(m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(tag)), jpeg);
    QVERIFY(!file.isEmpty());

    // A file named on the command line, and the same as show --watch reads it.
    PictureSource source;
    compareWithWindow(source.read(file), file, orientation);
    compareWithWindow(source.readRegularFile(file), file, orientation);

    // The watched file, read on the loader's thread.
    PictureLoader loader;
    QSignalSpy loaded(&loader, &PictureLoader::loaded);
    loader.load(file);
    QVERIFY(loaded.wait(10000));
    compareWithWindow(loaded.at(0).at(0).value<StoredPicture>(), file, orientation);

    // Pictures one after another in a file, and the pictures of a folder.
    const QString stream = writeFile(m_dir.filePath(QStringLiteral("stream-%1").arg(tag)), jpeg + jpeg);
    QDir folder(m_dir.filePath(QStringLiteral("folder-%1").arg(tag)));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(!writeFile(folder.filePath(QStringLiteral("a.jpg")), jpeg).isEmpty());
    for (const QString &source : {stream, folder.path()}) {
        FrameReader reader;
        QSignalSpy read(&reader, &FrameReader::frameRead);
        QSignalSpy finished(&reader, &FrameReader::finished);
        QVERIFY(reader.open(source));
        reader.start(0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(read.size(), source == stream ? 2 : 1);
        for (int frame = 0; frame < read.size(); ++frame) {
            QCOMPARE(read.at(frame).at(0).toInt(), frame + 1);
            compareWithWindow(read.at(frame).at(1).value<StoredPicture>(), file, orientation);
        }
    }
}

QTEST_GUILESS_MAIN(TestStoredPictures)
#include "tst_storedpictures.moc"
