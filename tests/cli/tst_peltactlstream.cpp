// peltactl stream and show --watch as processes against simulated kits: the
// pictures that reach the kit and in which order, what a slow kit gets, what
// happens to broken pictures, and how they end.

#include "encodeoptions.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelstream.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "picturereader.h"
#include "rawkit.h"
#include "simboard.h"
#include "slowkit.h"
#include "testpictures.h"

#include <QtTest>
#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Fast enough for any test; the slow kit is the exception.
constexpr int FastBytesPerTick = 1 << 20;

// A picture that no other frame of a test looks like, and that is never
// black all over.
QImage frame(int number, int width = 400, int height = 240)
{
    // The number shifts the brightness by 40 a step and inverts one stripe 12 pixels wide. At
    // width 400 there are 33 stripes, and frame 3 has columns 36 to 47 inverted. The width must be
    // at least 12, or the modulo below would divide by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For frame 1 the top left pixel gets 0 + 0 + 40 = 40. The factor 40 repeats modulo
            // 256 only after 32 frames, more than any test here uses.
            int v = (x * 255 / width + y + number * 40) % 256;
            if (x / 12 == number % (width / 12))
                v = 255 - v;
            image.setPixel(x, y, qRgb(v, (v + number * 30) % 256, 255 - v));
        }
    }
    return image;
}

QByteArray png(int number)
{
    // The same number gives the same bytes each time, so the tests call this again for the
    // expected picture and need not keep the one they sent.
    return TestPictures::encoded(frame(number), "PNG");
}

QByteArray jpeg(int number)
{
    // JPEG is lossy, so the expected picture has to be worked out from these bytes and not from
    // frame(); onPanel() does so.
    return TestPictures::encoded(frame(number), "JPEG");
}

// What the panel shows for the picture in these bytes, read as peltactl reads it.
QImage onPanel(const QByteArray &bytes, const QString &model, const EncodeOptions &options = {})
{
    // QBuffer wants a pointer to an array it could change, hence the copy, which has to live as
    // long as the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    PictureReader reader;
    const QImage image = PictureReader::asDisplayed(reader.read(&buffer));
    const ModelInfo panel = modelCatalog.value(model);
    // Encoding for the panel and decoding again leaves the picture as the panel holds it, with its
    // size, colours and dithering. Only in this form can it be compared for equality with what the
    // simulated kit collected.
    return PanelStream::decode(ImageEncoder::encode(image, panel, options), panel);
}

QJsonObject statistics(const QByteArray &out)
{
    // Output that is not JSON gives an empty object, and number() then returns -1 for each key, so
    // the comparisons fail instead of the parsing.
    return QJsonDocument::fromJson(out).object();
}

int number(const QJsonObject &object, const char *key)
{
    // A key that is absent or not a number gives -1, which keeps a lost counter from passing where
    // a test expects 0.
    return object.value(QLatin1String(key)).toInt(-1);
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    // An existing file is emptied and written in place, so it stays the same file on disk; the
    // watch tests depend on that for one of their changes. The file is closed on return, and empty
    // content counts as success.
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The JPEG with a frame header that declares 4000 x 3000 pixels: a few
// hundred bytes cannot hold them.
QByteArray declaringMorePixels(QByteArray jpeg)
{
    // Needs a baseline JPEG, whose frame header starts with FF C0. After the marker come two bytes
    // of length and one of precision, so the height begins at offset 5 and the width follows it.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    // Both values are stored high byte first, the height before the width: 3000 becomes 0B B8 and
    // 4000 becomes 0F A0.
    const char size[] = {char(3000 >> 8), char(3000 & 0xff), char(4000 >> 8), char(4000 & 0xff)};
    jpeg.replace(frame + 5, 4, size, 4);
    return jpeg;
}

// A PNG larger than the 64 MiB a piece of a stream may take, whose chunk
// data hold what looks like pictures.
QByteArray oversizedPng()
{
    // 65 * 1024 * 1024 is 68157440, in hexadecimal 04100000, the same four bytes that open the
    // chunk written below. Both have to change together.
    constexpr int Length = 65 * 1024 * 1024;
    // 8 bytes of signature and 25 of the header chunk (length 4, name 4, data 13, checksum 4) make
    // the 33.
    QByteArray bytes = png(9).left(33); // signature and header
    // The size 8 is given because the length field holds zero bytes, at which a plain C string
    // would end. With these 8 bytes the chunk data begins at offset 41.
    bytes += QByteArray("\x04\x10\x00\x00IDAT", 8);
    // Going by the chunk's length, a reader passes over these and sees one frame. A reader that
    // searched for start marks would count thousands, which refusedFramesCountOnce() would notice
    // in frames_read.
    const QByteArray lookalikes = png(8) + jpeg(7);
    while (bytes.size() < 41 + Length)
        bytes += lookalikes;
    // The loop stops only after it has reached the length, so the last copy may reach too far and
    // is trimmed to fit the declared length exactly.
    bytes.resize(41 + Length);
    // Four bytes fill the place of the chunk's checksum, and the last 12 bytes of any PNG are its
    // empty end chunk: length, name and checksum.
    return bytes + "crc!" + png(9).right(12); // its IEND
}

} // namespace

// Needed for EncodeOptions to be a column type in addColumn() and QFETCH.
Q_DECLARE_METATYPE(EncodeOptions)

class TestPeltactlStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void framesFromPipeInOrder_data();
    void framesFromPipeInOrder();
    void slowKitGetsNewestFrames();
    void brokenFramesAreSkipped();
    void folderInNameOrder();
    void pacedByFramesPerSecond();
    void nothingToShow_data();
    void nothingToShow();
    void humanSummary();
    void rateIsShownOverTime_data();
    void rateIsShownOverTime();
    void kitPulledDuringStream();
    void watchShowsChangedFile_data();
    void watchShowsChangedFile();
    void watchTellsOnTerminal_data();
    void watchTellsOnTerminal();
    void refusedFramesCountOnce_data();
    void refusedFramesCountOnce();
    void floodOfBrokenPieces();
    void watchWaitsThroughWhatIsNoPicture_data();
    void watchWaitsThroughWhatIsNoPicture();
    void watchRefusesNamedPipeAtStart();

private:
    // Shared by all tests and not emptied between them, so each test has file names of its own.
    // Where rows use a name again, the file is written anew, or the new one is renamed onto it.
    QTemporaryDir m_dir;
};

void TestPeltactlStream::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
}

// "options" goes to peltactl and "encoding" to onPanel(); a row is right only if both describe the
// same settings.
void TestPeltactlStream::framesFromPipeInOrder_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<EncodeOptions>("encoding");

    const QString mono = QStringLiteral("LS027B7DH01");
    QTest::newRow("PNG") << mono << QByteArrayList {png(0), png(1), png(2), png(3)} << QStringList()
                         << EncodeOptions();
    QTest::newRow("JPEG") << mono << QByteArrayList {jpeg(0), jpeg(1), jpeg(2)} << QStringList()
                          << EncodeOptions();
    // PNG and JPEG alternate in one stream, so the end of each format has to be found before the
    // other begins.
    QTest::newRow("PNG and JPEG, colour panel")
            << QStringLiteral("LPM027M128B") << QByteArrayList {png(0), jpeg(1), png(2), jpeg(3)}
            << QStringList() << EncodeOptions();
    QTest::newRow("panel mounted upside down")
            << QStringLiteral("LS013B7DH05") << QByteArrayList {png(0), png(1)} << QStringList()
            << EncodeOptions();
    // The counterpart of --dither stucki --invert in the row below.
    EncodeOptions stuckiInverted;
    stuckiInverted.dither = EncodeOptions::Dither::Stucki;
    stuckiInverted.invert = true;
    QTest::newRow("with picture options")
            << mono << QByteArrayList {png(0), png(1), png(2)}
            << QStringList {QStringLiteral("--dither"), QStringLiteral("stucki"),
                            QStringLiteral("--invert")}
            << stuckiInverted;
}

void TestPeltactlStream::framesFromPipeInOrder()
{
    QFETCH(QString, model);
    QFETCH(QByteArrayList, frames);
    QFETCH(QStringList, options);
    QFETCH(EncodeOptions, encoding);

    // The last two arguments set how many bytes the kit takes at each tick and the length of a
    // tick in milliseconds. With over a million bytes a tick, a picture fits into one.
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    QProcess process;
    startPeltactl(&process, QStringList{QStringLiteral("--json"), QStringLiteral("stream"), QStringLiteral("-"),
                                        QStringLiteral("-p"), kit.portName()}
                                    + options);
    QVERIFY(process.waitForStarted());

    // One at a time: each picture reaches the kit while the pipe stays open.
    QList<QImage> expected;
    for (const QByteArray &bytes : frames) {
        process.write(bytes);
        expected << onPanel(bytes, model, encoding);
        // Waiting for each picture before writing the next keeps any from being dropped, which is
        // why the test may demand exact counts at the end. It also shows that peltactl uploads a
        // picture as soon as it is complete, without waiting for more input.
        QVERIFY2(QTest::qWaitFor([&] { return kit.pictures().size() == expected.size(); }, ArrivalTimeoutMs),
                 process.readAllStandardError().constData());
        QCOMPARE(kit.pictures().last(), expected.last());
    }
    // The end of the input is what ends the stream; until here peltactl had to keep waiting for
    // more.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(ArrivalTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QJsonObject stats = statistics(process.readAllStandardOutput());
    QCOMPARE(number(stats, "frames_read"), frames.size());
    QCOMPARE(number(stats, "frames_shown"), frames.size());
    QCOMPARE(number(stats, "frames_dropped"), 0);
    QCOMPARE(number(stats, "frames_broken"), 0);
    // The whole list is compared once more after the exit, so that an extra upload after the last
    // expected one is caught too.
    QCOMPARE(kit.pictures(), expected);
}

void TestPeltactlStream::slowKitGetsNewestFrames()
{
    // 400 x 240 pixels at one bit each make 12000 bytes; at 1500 bytes a tick that is 8 ticks of 5
    // ms, the 40 ms given below. Twelve pictures would need nearly half a second, while reading
    // them from a file takes far less.
    const QString model = QStringLiteral("LS027B7DH01");
    // About 40 ms a picture; all of them are there at once.
    SlowKit kit(model, 1500, 5);
    QVERIFY(kit.isOpen());
    constexpr int Count = 12;
    QByteArray all;
    QList<QImage> expected;
    for (int i = 0; i < Count; ++i) {
        all += png(i);
        expected << onPanel(png(i), model);
    }
    const QString input = m_dir.filePath(QStringLiteral("frames.bin"));
    QVERIFY(writeFile(input, all));

    QProcess process;
    PeltactlOptions options;
    options.standardInputFile = input;
    startPeltactl(&process, {QStringLiteral("stream"), QStringLiteral("--json"), QStringLiteral("-p"), kit.portName()},
                  options);
    // qWaitFor() keeps the test's event loop turning while peltactl uploads, which
    // waitForFinished() would not do.
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonObject stats = statistics(process.readAllStandardOutput());
    QCOMPARE(number(stats, "frames_read"), Count);
    // At least one drop is required, because without it the test would prove nothing about a kit
    // that falls behind.
    QVERIFY2(number(stats, "frames_dropped") > 0, QJsonDocument(stats).toJson().constData());
    // Every frame read ends up as shown or as dropped, and none is counted twice.
    QCOMPARE(number(stats, "frames_shown") + number(stats, "frames_dropped"), Count);

    // What was shown: the first, then ever newer ones, and the last. The last
    // bytes may still be on their way to the kit.
    QTRY_COMPARE_WITH_TIMEOUT(kit.pictures().size(), number(stats, "frames_shown"), ArrivalTimeoutMs);
    const QList<QImage> shown = kit.pictures();
    int previous = -1;
    for (const QImage &picture : shown) {
        // indexOf() gives -1 for a picture that matches no frame, such as one mixed from two, and
        // -1 is not above the starting value either. Frames 0, 4, 11 pass; 0, 4, 4 or 4, 0 fail.
        const int index = expected.indexOf(picture);
        QVERIFY2(index > previous, qPrintable(QStringLiteral("frame %1 after %2").arg(index).arg(previous)));
        previous = index;
    }
    // The first frame finds an idle kit, so there is no reason to drop it. The last one has
    // nothing newer to replace it and must be on the panel at the end.
    QCOMPARE(shown.first(), expected.first());
    QCOMPARE(shown.last(), expected.last());
}

void TestPeltactlStream::brokenFramesAreSkipped()
{
    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    QByteArray damaged = png(1);
    // XOR with a value other than zero changes the byte whatever it was, and the length stays the
    // same.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x5a);
    const QByteArray emptyJpeg("\xff\xd8\xff\xd9", 4); // whole in its structure, but no picture

    QProcess process;
    startPeltactl(&process, {QStringLiteral("stream"), QStringLiteral("--json"), QStringLiteral("-p"), kit.portName()});
    QVERIFY(process.waitForStarted());
    // Each write ends in a good picture, so its arrival shows that the bad part before it has been
    // passed. Counted in order, the frames are 1 good, 2 damaged, 3 good, 4 the empty JPEG and 5
    // good. The text between two pictures is no frame.
    const QList<QByteArray> writes = {png(0), damaged + "some text\n" + png(2), emptyJpeg + jpeg(3)};
    const QList<QImage> expected = {onPanel(png(0), model), onPanel(png(2), model), onPanel(jpeg(3), model)};
    for (int i = 0; i < writes.size(); ++i) {
        process.write(writes.at(i));
        // Waiting here keeps a good picture from being dropped for the next one, so frames_dropped
        // can be expected to be 0.
        QVERIFY(QTest::qWaitFor([&] { return kit.pictures().size() == i + 1; }, ArrivalTimeoutMs));
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(ArrivalTimeoutMs));

    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(kit.pictures(), expected);
    const QStringList errors = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'),
                                                                                           Qt::SkipEmptyParts);
    // Two lines for two broken frames: the text after the damaged PNG gets no message of its own.
    QVERIFY2(errors.size() == 2, qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(errors.at(0).startsWith(QLatin1String("peltactl: frame 2 skipped: broken PNG picture")),
             qPrintable(errors.at(0)));
    QVERIFY2(errors.at(1).startsWith(QLatin1String("peltactl: frame 4 skipped: not a readable picture")),
             qPrintable(errors.at(1)));
    const QJsonObject stats = statistics(process.readAllStandardOutput());
    QCOMPARE(number(stats, "frames_read"), 5);
    QCOMPARE(number(stats, "frames_shown"), 3);
    QCOMPARE(number(stats, "frames_broken"), 2);
    QCOMPARE(number(stats, "frames_dropped"), 0);
}

void TestPeltactlStream::folderInNameOrder()
{
    const QString model = QStringLiteral("LPM027M128B");
    QDir folder(m_dir.filePath(QStringLiteral("folder")));
    // Making "." creates the folder that the QDir stands for.
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Written as b, a, c, so that taking the files in the order of their creation would give a
    // different result.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("b.png")), png(1)));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("a.png")), png(0)));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("c.jpg")), jpeg(2)));
    // A file that is neither PNG nor JPEG by name is passed over in a folder: it adds nothing to
    // frames_read and brings no message.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("notes.txt")), "not a picture\n"));

    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    // Paced so that each picture has mostly left before the next is read; on
    // a loaded machine an upload may still stall and the waiting picture be
    // dropped for a newer one.
    const PeltactlRun run = runPeltactl({QStringLiteral("stream"), folder.path(), QStringLiteral("--fps"),
                                         QStringLiteral("4"), QStringLiteral("--json"), QStringLiteral("-p"),
                                         kit.portName()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QJsonObject stats = statistics(run.out);
    QCOMPARE(number(stats, "frames_read"), 3);
    QCOMPARE(number(stats, "frames_shown") + number(stats, "frames_dropped"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(kit.pictures().size(), number(stats, "frames_shown"), ArrivalTimeoutMs);
    // In name order, the first and the last always shown.
    const QList<QImage> inOrder = {onPanel(png(0), model), onPanel(png(1), model), onPanel(jpeg(2), model)};
    QList<QImage> expected = inOrder;
    // With the first and the last sure to be shown, only the middle picture can have been dropped.
    // Any other list, for example one with a single picture, fails the comparison.
    if (kit.pictures().size() == 2)
        expected.removeAt(1);
    QCOMPARE(kit.pictures(), expected);
}

void TestPeltactlStream::pacedByFramesPerSecond()
{
    // The kit is fast, so the time measured below comes from the pacing by --fps and not from the
    // uploads.
    SlowKit kit(QStringLiteral("LS027B7DH01"), FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    QByteArray all;
    for (int i = 0; i < 6; ++i)
        all += png(i);
    const QString input = m_dir.filePath(QStringLiteral("paced.bin"));
    QVERIFY(writeFile(input, all));

    const PeltactlRun run = runPeltactl({QStringLiteral("stream"), input, QStringLiteral("--fps"),
                                         QStringLiteral("10"), QStringLiteral("--json"), QStringLiteral("-p"),
                                         kit.portName()});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject stats = statistics(run.out);
    // A file is read no faster than the rate: from the first picture to the
    // last, five intervals of a tenth of a second pass.
    QVERIFY2(stats.value(QLatin1String("seconds")).toDouble() >= 0.45, run.out.constData());
    // So the rate reads no more than the one asked for, with the same room
    // for timers that fire early.
    QVERIFY2(stats.value(QLatin1String("fps")).toDouble() <= 5 / 0.45, run.out.constData());
    // Every picture is read and none is broken. An upload that stalls on a
    // busy machine lets the next picture arrive while one is in flight, and
    // the one waiting is then dropped as when the kit falls behind; every
    // picture read is counted once, as shown or as dropped.
    const int shown = number(stats, "frames_shown");
    QCOMPARE(number(stats, "frames_read"), 6);
    QCOMPARE(number(stats, "frames_broken"), 0);
    QCOMPARE(shown + number(stats, "frames_dropped"), 6);
    // What was shown reached the kit in order: the first and the newest
    // picture always among them.
    QTRY_COMPARE_WITH_TIMEOUT(kit.pictures().size(), shown, ArrivalTimeoutMs);
    QList<QImage> frames;
    for (int i = 0; i < 6; ++i)
        frames << onPanel(png(i), QStringLiteral("LS027B7DH01"));
    const QList<QImage> pictures = kit.pictures();
    QCOMPARE(pictures.first(), frames.first());
    QCOMPARE(pictures.last(), frames.last());
    // The position from which the next picture is searched for. After frame 2 has been found it is
    // 3, so a repeat of frame 2 or a step back to frame 1 gives -1 and fails.
    int next = 0;
    for (const QImage &picture : pictures) {
        const int index = frames.indexOf(picture, next);
        QVERIFY2(index >= next,
                 qPrintable(QStringLiteral("a picture out of order after %1").arg(next)));
        next = index + 1;
    }
}

// Empty input and unreadable input are told apart: the first has no frames at all, the second has
// one that was refused.
void TestPeltactlStream::nothingToShow_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << "peltactl: no pictures in standard input\n";
    QTest::newRow("nothing readable") << QByteArray("just text\n")
                                      << "peltactl: frame 1 skipped: not a PNG or JPEG picture\n"
                                         "peltactl: no picture of standard input could be read\n";
}

void TestPeltactlStream::nothingToShow()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    SlowKit kit(QStringLiteral("LS027B7DH01"), FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    // Recording has to be on before peltactl starts, because the check at the end compares every
    // byte the kit received.
    kit.board()->setRecording(true);
    const QString file = m_dir.filePath(QStringLiteral("input.bin"));
    QVERIFY(writeFile(file, input));
    PeltactlOptions options;
    options.standardInputFile = file;
    const PeltactlRun run = runPeltactl({QStringLiteral("stream"), QStringLiteral("-p"), kit.portName()}, options);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(run.err), message);
    // Bytes may still be on their way through the pseudo terminal after the process has ended; the
    // wait gives a wrongly sent picture time to turn up.
    QTest::qWait(100);
    // ESC ? M is all that the kit received, so nothing of a picture was sent.
    QCOMPARE(kit.board()->received(), QByteArray("\x1b?M"));
}

void TestPeltactlStream::humanSummary()
{
    SlowKit kit(QStringLiteral("LS027B7DH01"), FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    const QString file = m_dir.filePath(QStringLiteral("one.png"));
    QVERIFY(writeFile(file, png(5)));
    const PeltactlRun run = runPeltactl({QStringLiteral("stream"), file, QStringLiteral("-p"), kit.portName()});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList labels = {QStringLiteral("Frames read:"), QStringLiteral("Frames shown:"),
                                QStringLiteral("Frames dropped:"), QStringLiteral("Frames broken:"),
                                QStringLiteral("Time:"), QStringLiteral("Rate:")};
    // The number and order of the lines are both fixed, so a new line in the summary needs a label
    // in this list.
    QCOMPARE(lines.size(), labels.size());
    for (int i = 0; i < labels.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(labels.at(i)), qPrintable(lines.at(i)));
    // The space before the digit matters, as a count of 11 would also end in 1.
    QVERIFY(lines.at(0).endsWith(QLatin1String(" 1")) && lines.at(1).endsWith(QLatin1String(" 1")));
}

void TestPeltactlStream::rateIsShownOverTime_data()
{
    QTest::addColumn<bool>("json");

    QTest::newRow("lines") << false;
    QTest::newRow("JSON") << true;
}

// No --fps is given, so the frames are read as fast as they come and some may be dropped. The test
// therefore works with the number shown and not with the 12 written.
void TestPeltactlStream::rateIsShownOverTime()
{
    QFETCH(bool, json);

    SlowKit kit(QStringLiteral("LS027B7DH01"), FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    QByteArray all;
    for (int i = 0; i < 12; ++i)
        all += png(i);
    const QString input = m_dir.filePath(QStringLiteral("rate.bin"));
    QVERIFY(writeFile(input, all));
    QStringList arguments = {QStringLiteral("stream"), input, QStringLiteral("-p"), kit.portName()};
    if (json)
        arguments << QStringLiteral("--json");
    const PeltactlRun run = runPeltactl(arguments);
    QCOMPARE(run.exitCode, 0);

    // The rate as printed is the frames shown after the first over the time
    // as printed.
    if (json) {
        const QJsonObject stats = statistics(run.out);
        const int shown = number(stats, "frames_shown");
        const double seconds = stats.value(QLatin1String("seconds")).toDouble();
        const double fps = stats.value(QLatin1String("fps")).toDouble();
        QVERIFY(shown >= 2);
        // The first picture starts the clock, so n pictures span n - 1 intervals. With 12 shown in
        // 0.35 s this is 11 / 0.35 = 31.428..., which rounds to 31.43. When the time is 0 the rate
        // is 0 and nothing is divided.
        const double expected = seconds > 0 ? qRound64((shown - 1) / seconds * 100) / 100.0 : 0;
        QVERIFY2(qAbs(fps - expected) < 1e-9, run.out.constData());
        return;
    }
    const QString out = QString::fromLocal8Bit(run.out);
    const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("Frames shown: +(\\d+)\n")).match(out);
    const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("Time: +([0-9.]+) s\n")).match(out);
    const QRegularExpressionMatch rate = QRegularExpression(QStringLiteral("Rate: +([0-9.]+) frames/s\n")).match(out);
    QVERIFY2(shown.hasMatch() && time.hasMatch() && rate.hasMatch(), qPrintable(out));
    const double seconds = time.captured(1).toDouble();
    // The same rule for the lines of text, but with one decimal, so 12 frames in 0.35 s read 31.4.
    // The time is taken as printed, since a reader who checks the sum has only that.
    const double expected = seconds > 0 ? (shown.captured(1).toInt() - 1) / seconds : 0;
    QCOMPARE(rate.captured(1), QString::number(expected, 'f', 1));
}

void TestPeltactlStream::kitPulledDuringStream()
{
    // At 500 bytes every 5 ms a picture of 12000 bytes takes about 120 ms, long enough to pull the
    // kit in the middle of one.
    SlowKit kit(QStringLiteral("LS027B7DH01"), 500, 5);
    QVERIFY(kit.isOpen());
    QProcess process;
    startPeltactl(&process, {QStringLiteral("stream"), QStringLiteral("-p"), kit.portName()});
    QVERIFY(process.waitForStarted());
    // The pipe is left open, so the end of the process can only come from the loss of the kit and
    // not from the end of the input.
    process.write(png(0) + png(1) + png(2));
    // Hanging up earlier could hit peltactl while it is still connecting, which is a different
    // case.
    QVERIFY(QTest::qWaitFor([&] { return kit.board()->isReceivingImage(); }, ArrivalTimeoutMs));
    kit.hangUp();
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));
    // A lost kit has its own exit code, 3, while input without a usable picture ends with 1.
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.startsWith(QLatin1String("peltactl: the kit on ")) && err.contains(QLatin1String("was lost")),
             qPrintable(err));
}

void TestPeltactlStream::watchShowsChangedFile_data()
{
    QTest::addColumn<int>("stopSignal");
    QTest::addColumn<bool>("storing");

    QTest::newRow("ended by SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("ended by SIGINT") << int(SIGINT) << false;
    QTest::newRow("stored in a slot every time") << int(SIGINT) << true;
}

// One watching process goes through the ways in which programs save a file: in place, by renaming,
// and by removing and writing again. Each step waits for its picture, so that two changes cannot
// merge into one.
void TestPeltactlStream::watchShowsChangedFile()
{
    QFETCH(int, stopSignal);
    QFETCH(bool, storing);

    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    const QString file = m_dir.filePath(QStringLiteral("watched.png"));
    QVERIFY(writeFile(file, png(0)));

    QStringList arguments = {QStringLiteral("show"), file, QStringLiteral("--watch"), QStringLiteral("-p"),
                             kit.portName()};
    if (storing)
        arguments << QStringLiteral("--slot") << QStringLiteral("2");
    QProcess process;
    startPeltactl(&process, arguments);
    // Standard input is at its end from the start, and watching has to go on all the same.
    process.closeWriteChannel();
    QVERIFY(process.waitForStarted());
    // Distinct pictures in a row, repeats of the same change left out.
    auto shownInTurn = [&kit] {
        QList<QImage> distinct;
        for (const QImage &picture : kit.pictures()) {
            if (distinct.isEmpty() || distinct.last() != picture)
                distinct << picture;
        }
        return distinct;
    };
    QList<QImage> expected = {onPanel(png(0), model)};
    // The whole list is compared, not just its last picture, so a wrong picture in between makes
    // this time out.
    QVERIFY(QTest::qWaitFor([&] { return shownInTurn() == expected; }, ArrivalTimeoutMs));

    // Written anew in place.
    QVERIFY(writeFile(file, png(1)));
    expected << onPanel(png(1), model);
    QVERIFY(QTest::qWaitFor([&] { return shownInTurn() == expected; }, ArrivalTimeoutMs));
    // Replaced by renaming another file onto it.
    const QString other = m_dir.filePath(QStringLiteral("watched.new"));
    QVERIFY(writeFile(other, png(2)));
    // rename() puts a different file under the old name in one step. A watch tied to the first
    // file itself, and not to its name, would miss this and every later change.
    QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    expected << onPanel(png(2), model);
    QVERIFY(QTest::qWaitFor([&] { return shownInTurn() == expected; }, ArrivalTimeoutMs));
    // Removed, then written again.
    QVERIFY(QFile::remove(file));
    // The pause gives peltactl the chance to see the file gone before it is back, which must not
    // end the watch or print anything.
    QTest::qWait(50);
    // JPEG data under a name ending in .png: the format has to be told from the content.
    QVERIFY(writeFile(file, jpeg(3)));
    expected << onPanel(jpeg(3), model);
    QVERIFY(QTest::qWaitFor([&] { return shownInTurn() == expected; }, ArrivalTimeoutMs));

    ::kill(pid_t(process.processId()), stopSignal);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));
    // A process that the signal had killed would show as CrashExit. NormalExit with code 0 means
    // that peltactl caught the signal and ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(shownInTurn(), expected);
    // Slots are counted from 1 on the command line and from 0 on the board, so --slot 2 is
    // slotImage(1).
    if (storing)
        QCOMPARE(kit.board()->slotImage(1), expected.last());
}

void TestPeltactlStream::watchTellsOnTerminal_data()
{
    QTest::addColumn<bool>("quiet");

    QTest::newRow("on a terminal") << false;
    QTest::newRow("--quiet on a terminal") << true;
}

void TestPeltactlStream::watchTellsOnTerminal()
{
    QFETCH(bool, quiet);

    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    // A second pseudo terminal that serves as peltactl's standard error, so that peltactl finds a
    // terminal there and not a pipe or a file.
    RawKit console;
    QVERIFY(kit.isOpen() && console.isOpen());
    const QString file = m_dir.filePath(QStringLiteral("told.png"));
    QVERIFY(writeFile(file, png(0)));
    QStringList arguments = {QStringLiteral("show"), file, QStringLiteral("--watch"), QStringLiteral("--slot"),
                             QStringLiteral("3"), QStringLiteral("-p"), kit.portName()};
    if (quiet)
        arguments << QStringLiteral("--quiet");
    PeltactlOptions options;
    options.standardErrorFile = console.portName();
    QProcess process;
    startPeltactl(&process, arguments, options);
    process.closeWriteChannel();
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return kit.pictures().size() == 1; }, ArrivalTimeoutMs));
    QVERIFY(writeFile(file, png(1)));
    // At least 2 and not exactly 2, because writing in place may be noticed twice and then brings
    // two uploads.
    QVERIFY(QTest::qWaitFor([&] { return kit.pictures().size() >= 2; }, ArrivalTimeoutMs));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
    auto lines = [&console] {
        // A terminal turns each newline into carriage return and newline, so the carriage returns
        // are removed before splitting.
        return QString::fromLocal8Bit(console.received()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'),
                                                                                         Qt::SkipEmptyParts);
    };
    if (quiet) {
        // Output takes a moment to pass through the terminal, so silence is judged only after a
        // pause.
        QTest::qWait(100);
        QCOMPARE(console.received(), QByteArray());
        return;
    }
    // Everything has been written; through the terminal and to the kit it
    // may still be on its way. A line for every upload the kit got.
    auto toldEveryUpload = [&] { return lines().size() == 1 + kit.pictures().size(); };
    QVERIFY2(QTest::qWaitFor(toldEveryUpload, ArrivalTimeoutMs), console.received().constData());
    QTest::qWait(200);
    // Asked again after the pause: the first check could pass just before a surplus line arrives.
    QVERIFY2(toldEveryUpload(), console.received().constData());
    const QStringList told = lines();
    // What is watched and how to stop, then each upload: its time, the file, and its bytes.
    QVERIFY2(told.first().startsWith(QStringLiteral("Watching %1: ").arg(file)), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QLatin1String("Ctrl+C")), qPrintable(told.first()));
    // The sum grows by 4 for the store because this test uses --slot; the number in each line
    // covers both commands.
    const int bytes = 4 + modelCatalog.value(model).bytesPerImage() + 4; // the upload and the store
    // The path is escaped because its dot would otherwise match any character. The anchors at both
    // ends make sure that the line holds nothing else.
    const QRegularExpression upload(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  %1  %2 bytes$")
                                            .arg(QRegularExpression::escape(file))
                                            .arg(bytes));
    for (int i = 1; i < told.size(); ++i)
        QVERIFY2(upload.match(told.at(i)).hasMatch(), qPrintable(told.at(i)));
}

// Each row is one bad frame that is followed by a good one in the test. What matters is that the
// rest of the bad data is not taken for further frames.
void TestPeltactlStream::refusedFramesCountOnce_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QString>("problem");

    QTest::newRow("PNG larger than 64 MiB") << oversizedPng() << "picture larger than 64 MiB";
    QTest::newRow("JPEG whose data end before its pixels")
            << declaringMorePixels(jpeg(1)) << "JPEG picture cut short: its data ends before its 4000 x 3000 pixels";
    // The message differs from the one in watchWaitsThroughWhatIsNoPicture_data() for the same
    // bytes. There the file ends after them, while here the next picture follows at once and its
    // bytes run into the chunk that was cut.
    QTest::newRow("PNG cut short") << png(1).left(2000) << "broken PNG picture";
}

void TestPeltactlStream::refusedFramesCountOnce()
{
    QFETCH(QByteArray, refused);
    QFETCH(QString, problem);

    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    const QString input = m_dir.filePath(QStringLiteral("refused.bin"));
    // The good picture follows without a gap, so it is shown only if the reader finds its start
    // again after the refused one.
    QVERIFY(writeFile(input, refused + png(2)));
    PeltactlOptions options;
    options.standardInputFile = input;
    const PeltactlRun run
            = runPeltactl({QStringLiteral("stream"), QStringLiteral("--json"), QStringLiteral("-p"), kit.portName()},
                          options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromLocal8Bit(run.err), QStringLiteral("peltactl: frame 1 skipped: %1\n").arg(problem));
    const QJsonObject stats = statistics(run.out);
    // One refused and one good frame. With the oversized PNG, a larger number would mean that the
    // pictures inside its chunk had been taken as frames.
    QCOMPARE(number(stats, "frames_read"), 2);
    QCOMPARE(number(stats, "frames_broken"), 1);
    QCOMPARE(number(stats, "frames_shown"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(kit.pictures().size(), 1, ArrivalTimeoutMs);
    QCOMPARE(kit.pictures().first(), onPanel(png(2), model));
}

void TestPeltactlStream::floodOfBrokenPieces()
{
    // Each start marker cuts the one before short: a broken frame every
    // three bytes.
    constexpr int Count = 200000;
    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    const QString input = m_dir.filePath(QStringLiteral("flood.bin"));
    // 200000 times three bytes are only 600000 bytes, yet as many frames. The time spent on each
    // broken frame, and not the amount of data, is what this test strains.
    QVERIFY(writeFile(input, QByteArray("\xff\xd8\xff").repeated(Count) + png(1)));
    PeltactlOptions options;
    options.standardInputFile = input;
    QElapsedTimer clock;
    clock.start();
    const PeltactlRun run
            = runPeltactl({QStringLiteral("stream"), QStringLiteral("--json"), QStringLiteral("-p"), kit.portName()},
                          options);
    // Whole seconds, rounded down: a run of 2.9 s counts as 2.
    const qint64 seconds = clock.elapsed() / 1000;
    QCOMPARE(run.exitCode, 0);
    const QJsonObject stats = statistics(run.out);
    QCOMPARE(number(stats, "frames_broken"), Count);
    // The one good picture at the end makes the total one more than the broken frames.
    QCOMPARE(number(stats, "frames_read"), Count + 1);
    QCOMPARE(number(stats, "frames_shown"), 1);

    // The same problem at most once a second, each line with the frames it
    // stands for, and every frame in some line.
    const QStringList lines = QString::fromLocal8Bit(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The bound allows two lines for each second and three more: a run counted as 2 s may print 7
    // lines. A line for each frame would be 200000.
    QVERIFY2(lines.size() <= 3 + 2 * seconds, qPrintable(QStringLiteral("%1 lines in %2 s").arg(lines.size()).arg(seconds)));
    const QRegularExpression single(QStringLiteral("^peltactl: frame \\d+ skipped: .+$"));
    const QRegularExpression repeated(QStringLiteral("^peltactl: (\\d+) more frames skipped up to frame \\d+: .+$"));
    // Adds up the frames that the lines stand for. One line for a single frame and one for "199999
    // more frames" give 200000, so frames left out at the end of the run would show here.
    int told = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = repeated.match(line);
        if (match.hasMatch())
            told += match.captured(1).toInt();
        else if (single.match(line).hasMatch())
            ++told;
        else
            QFAIL(qPrintable(line));
    }
    QCOMPARE(told, Count);
    QTRY_COMPARE_WITH_TIMEOUT(kit.pictures().size(), 1, ArrivalTimeoutMs);
}

// The refusals are those given at the start of a command, but a running watch must survive them
// and go on waiting.
void TestPeltactlStream::watchWaitsThroughWhatIsNoPicture_data()
{
    QTest::addColumn<QString>("kind");        // what takes the picture's place
    QTest::addColumn<QByteArray>("bytes");    // for a file
    QTest::addColumn<QString>("problem");

    QTest::newRow("named pipe") << "fifo" << QByteArray() << "a named pipe, not a regular file";
    QTest::newRow("folder") << "folder" << QByteArray() << "a folder, not a regular file";
    QTest::newRow("JPEG whose data end before its pixels")
            << "file" << declaringMorePixels(jpeg(1))
            << "JPEG picture cut short: its data ends before its 4000 x 3000 pixels";
    QTest::newRow("PNG cut short") << "file" << png(1).left(2000) << "PNG picture cut short";
}

void TestPeltactlStream::watchWaitsThroughWhatIsNoPicture()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);

    const QString model = QStringLiteral("LS027B7DH01");
    SlowKit kit(model, FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    // Each kind has a name of its own, so a pipe or folder left by a failed row is not in the way
    // of the next.
    const QString file = m_dir.filePath(QStringLiteral("watched-") + kind + QStringLiteral(".png"));
    QVERIFY(writeFile(file, png(0)));
    QProcess process;
    startPeltactl(&process, {QStringLiteral("show"), file, QStringLiteral("--watch"), QStringLiteral("-p"),
                             kit.portName()});
    process.closeWriteChannel();
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return kit.pictures().size() == 1; }, ArrivalTimeoutMs));

    // Each put in place at once, so that the change is seen whole.
    const QString other = m_dir.filePath(QStringLiteral("watched.new"));
    // Renaming a finished file into place means that peltactl cannot read it half written. Writing
    // in place could bring a message about an empty or shorter file first, and only one exact line
    // is accepted below.
    auto replaceWith = [&](const QByteArray &content) {
        return writeFile(other, content)
               && std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0;
    };
    if (kind == QLatin1String("fifo")) {
        // For a moment there is no file under this name. That must pass without a message, as the
        // comparison below allows only the line about the new kind.
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    } else {
        QVERIFY(replaceWith(bytes));
    }
    // Each read takes away what has arrived so far, so the pieces are gathered until a line is
    // complete.
    QByteArray err;
    const QString expected = QStringLiteral("peltactl: cannot read the picture %1: %2; waiting for the next change\n")
                                     .arg(file, problem);
    QVERIFY2(QTest::qWaitFor([&] {
                 err += process.readAllStandardError();
                 return err.contains('\n');
             }, ArrivalTimeoutMs),
             err.constData());
    QCOMPARE(QString::fromLocal8Bit(err), expected);

    // A picture again: shown, and nothing else was.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(file));
    // rename() replaces a named pipe but cannot put a file in the place of a folder, which is why
    // the folder is removed first.
    QVERIFY(replaceWith(png(2)));
    QVERIFY(QTest::qWaitFor([&] { return kit.pictures().size() == 2; }, ArrivalTimeoutMs));
    // Exactly the picture from before and the one from after: what stood in between was not sent,
    // not even in part.
    QCOMPARE(kit.pictures(), (QList<QImage>{onPanel(png(0), model), onPanel(png(2), model)}));

    // Stopping is timed on its own, so a process that hangs for a while after the signal fails
    // even if it ends within the longer wait.
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ArrivalTimeoutMs));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The expected line was already read above, so anything found here was printed later, by the
    // good picture or by the end.
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// At the start a named pipe is an error that ends the command, while the same pipe appearing
// during a watch only makes it wait.
void TestPeltactlStream::watchRefusesNamedPipeAtStart()
{
    SlowKit kit(QStringLiteral("LS027B7DH01"), FastBytesPerTick, 2);
    QVERIFY(kit.isOpen());
    kit.board()->setRecording(true);
    const QString file = m_dir.filePath(QStringLiteral("pipe.png"));
    // The pipe has no writer, so opening it to read in the usual way would block and the command
    // would not come to an end.
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const PeltactlRun run = runPeltactl({QStringLiteral("show"), file, QStringLiteral("--watch"), QStringLiteral("-p"),
                                         kit.portName()});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(run.err),
             QStringLiteral("peltactl: cannot read the picture %1: a named pipe, not a regular file\n").arg(file));
    // Not even the request ESC ? M, which nothingToShow() allows, may have been sent: the file is
    // refused before the kit is asked anything.
    QCOMPARE(kit.board()->received(), QByteArray());
}

// Runs with a QCoreApplication, whose event loop serves the timers, processes and waits used
// above, and needs no display.
QTEST_GUILESS_MAIN(TestPeltactlStream)

#include "tst_peltactlstream.moc"
