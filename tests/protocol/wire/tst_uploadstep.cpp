/*
 * Checks that an upload step turns a picture and the commands around it into the right sequence of
 * writes, and that its byte counts agree with them. Expected commands are literal bytes, compared
 * with what the step builds. Separate tests cover a stream supplied later and several steps joined
 * into one upload.
 */
#include "modelinfo.h"
#include "tavikcommands.h"
#include "uploadstep.h"

#include <QtTest>

// Lets a step travel through QVariant, which the test table's columns and QFETCH rely on.
Q_DECLARE_METATYPE(UploadStep)

namespace {

// The board's bytes, written out.
const QByteArray Upload("\x1b" "c" "\x1b" "D");
// The literal is split because a hex escape runs on over hex digits: "\x1bc" would be one
// character, not two.
const QByteArray Clear("\x1b" "c");
const QByteArray Store0("\x1b" "W0,");
const QByteArray Store3("\x1b" "W3,");
const QByteArray SlideCount9("\x1b" "!N9,");
const QByteArray Reset("\x1b" "b");

} // namespace

class TestUploadStep : public QObject
{
    Q_OBJECT

private slots:
    void writesAndPlaces_data();
    void writesAndPlaces();
    void streamSetLater();
    void wholeUpload();
};

// A step's writes, and where its picture's stream lies among their bytes.
void TestUploadStep::writesAndPlaces_data()
{
    QTest::addColumn<UploadStep>("step");
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<qint64>("streamStart");
    QTest::addColumn<qint64>("streamEnd");

    const QByteArray stream(50, '\xff');
    QTest::newRow("picture alone") << UploadStep::picture(stream) << QByteArrayList {Upload, stream} << qint64(4)
                                   << qint64(54);
    QTest::newRow("picture and store") << UploadStep::picture(stream, {Store3})
                                       << QByteArrayList {Upload, stream, Store3} << qint64(4) << qint64(54);
    // Two bytes of clear and four of upload put the stream at 6, and its 50 bytes end at 56; the
    // store after it moves neither.
    QTest::newRow("clear, picture and store") << UploadStep::picture(stream, {Store3}, {Clear})
                                              << QByteArrayList {Clear, Upload, stream, Store3} << qint64(6)
                                              << qint64(56);
    QTest::newRow("commands") << UploadStep::commands({SlideCount9, Reset}) << QByteArrayList {SlideCount9, Reset}
                              << qint64(0) << qint64(0);
}

void TestUploadStep::writesAndPlaces()
{
    QFETCH(UploadStep, step);
    QFETCH(QByteArrayList, writes);
    QFETCH(qint64, streamStart);
    QFETCH(qint64, streamEnd);

    QCOMPARE(step.writes(), writes);
    QCOMPARE(step.size(), qint64(writes.join().size()));
    QCOMPARE(step.hasPicture(), streamEnd > 0);
    QCOMPARE(step.streamStart(), streamStart);
    QCOMPARE(step.streamEnd(), streamEnd);
}

// The size of a picture still to be encoded is the panel's.
void TestUploadStep::streamSetLater()
{
    const ModelInfo panel = modelCatalog.value(QStringLiteral("LPM027M128B"));
    UploadStep step = UploadStep::pictureFor(panel, {Store0});
    // A colour line of 400 pixels takes 400 * 3 / 8 = 150 bytes, so 240 lines give 36000; upload
    // and store add four bytes each.
    QCOMPARE(step.size(), qint64(4 + 240 * 150 + 4));
    QCOMPARE(step.streamEnd(), qint64(4 + 240 * 150));

    const QByteArray stream(panel.bytesPerImage(), '\x49');
    step.setStream(stream);
    QCOMPARE(step.size(), qint64(4 + 240 * 150 + 4));
    QCOMPARE(step.writes(), (QByteArrayList {Upload, stream, Store0}));
}

void TestUploadStep::wholeUpload()
{
    const QVector<UploadStep> steps = {UploadStep::picture("ab", {Store0}), UploadStep::commands({Reset})};
    QCOMPARE(UploadStep::writes(steps), (QByteArrayList {Upload, "ab", Store0, Reset}));
    QCOMPARE(UploadStep::totalBytes(steps), qint64(4 + 2 + 4 + 2));
    QCOMPARE(UploadStep::totalBytes({}), qint64(0));
}

QTEST_APPLESS_MAIN(TestUploadStep)

#include "tst_uploadstep.moc"
