// Where peltactl's pictures come from, handed out as stored with their
// orientation tag, for the encoder to turn once: a file or standard input
// (PictureSource), a watched file (PictureLoader), a stream and a folder
// (FrameReader). Turned upright, each is the picture the upright reading
// gives, in the same format.

#include "framereader.h"
#include "pictureloader.h"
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

// Both ways from the reader; `read` takes it and a flag for upright.
template <typename Read>
void compareWays(Read read, QImageIOHandler::Transformations orientation)
{
    const QImage upright = read(true).image;
    const StoredPicture stored = read(false);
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
    void storedRefusedAlike();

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
    compareWays(
            [&](bool upright) {
                PictureSource source;
                return upright ? StoredPicture{source.read(file)} : source.readStored(file);
            },
            orientation);
    compareWays(
            [&](bool upright) {
                PictureSource source;
                return upright ? StoredPicture{source.readRegularFile(file)} : source.readRegularFileStored(file);
            },
            orientation);

    // The watched file, read on the loader's thread.
    compareWays(
            [&](bool upright) {
                PictureLoader loader;
                loader.setUpright(upright);
                QSignalSpy loaded(&loader, &PictureLoader::loaded);
                QSignalSpy storedLoaded(&loader, &PictureLoader::storedLoaded);
                loader.load(file);
                QSignalSpy &spy = upright ? loaded : storedLoaded;
                if (!spy.wait(10000) || !(upright ? storedLoaded : loaded).isEmpty())
                    return StoredPicture();
                return upright ? StoredPicture{spy.at(0).at(0).value<QImage>()}
                               : spy.at(0).at(0).value<StoredPicture>();
            },
            orientation);

    // Pictures one after another in a file, and the pictures of a folder.
    const QString stream = writeFile(m_dir.filePath(QStringLiteral("stream-%1").arg(tag)), jpeg + jpeg);
    QDir folder(m_dir.filePath(QStringLiteral("folder-%1").arg(tag)));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(!writeFile(folder.filePath(QStringLiteral("a.jpg")), jpeg).isEmpty());
    for (const QString &source : {stream, folder.path()}) {
        for (int frame = 0; frame < 2; ++frame) {
            compareWays(
                    [&](bool upright) {
                        FrameReader reader;
                        reader.setUpright(upright);
                        QSignalSpy read(&reader, &FrameReader::frameRead);
                        QSignalSpy storedRead(&reader, &FrameReader::storedFrameRead);
                        QSignalSpy finished(&reader, &FrameReader::finished);
                        if (!reader.open(source))
                            return StoredPicture();
                        reader.start(0);
                        if (!finished.wait(10000))
                            return StoredPicture();
                        QSignalSpy &spy = upright ? read : storedRead;
                        // The folder holds one picture.
                        const int index = source == stream ? frame : 0;
                        if (spy.size() != (source == stream ? 2 : 1) || !(upright ? storedRead : read).isEmpty()
                            || spy.at(index).at(0).toInt() != index + 1)
                            return StoredPicture();
                        return upright ? StoredPicture{spy.at(index).at(1).value<QImage>()}
                                       : spy.at(index).at(1).value<StoredPicture>();
                    },
                    orientation);
        }
    }
}

// What cannot be read is said alike either way.
void TestStoredPictures::storedRefusedAlike()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    for (const QString &name : {m_dir.path(), missing}) {
        PictureSource upright;
        PictureSource stored;
        QVERIFY(upright.read(name).isNull());
        QVERIFY(stored.readStored(name).isNull());
        QVERIFY(!upright.errorString().isEmpty());
        QCOMPARE(stored.errorString(), upright.errorString());
        QVERIFY(upright.readRegularFile(name).isNull());
        QVERIFY(stored.readRegularFileStored(name).isNull());
        QCOMPARE(stored.errorString(), upright.errorString());
    }
}

QTEST_GUILESS_MAIN(TestStoredPictures)
#include "tst_storedpictures.moc"
