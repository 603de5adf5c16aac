// show, slideshow and restore interrupted once and twice, as processes against
// a simulated kit that stops taking bytes at a chosen point: what reaches the
// board, what peltactl says about it, and that the kit still answers after a
// single interruption.

#include "factoryimages.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelstream.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "picturereader.h"
#include "rawterminal.h"
#include "restoresequence.h"
#include "simboard.h"
#include "slowkit.h"
#include "tavikcommands.h"
#include "testpictures.h"

#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char Model[] = "LPM027M128B";
const char FinishingNote[] = "peltactl: interrupted: finishing the picture on its way; interrupt "
                             "again to stop at once";
// The query for the panel model comes before any step.
const qint64 QueryBytes = 3;
constexpr int Pictures = 4;

// A picture of the panel's size that no other looks like.
QImage slide(int number)
{
    QImage image(400, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                    x, y,
                    qRgb((x + number * 60) % 256, (y * 2 + number * 90) % 256, (x + y) % 256));
    }
    return image;
}

qint64 sizeOf(const QByteArrayList &writes)
{
    qint64 total = 0;
    for (const QByteArray &bytes : writes)
        total += bytes.size();
    return total;
}

// The picture of a step, as the panel shows it; null for a step without one.
QImage pictureOf(const QByteArrayList &step, const ModelInfo &panel)
{
    const int upload = step.indexOf(TavikCommands::imageUpload());
    if (upload < 0)
        return QImage();
    return PanelStream::decode(step.at(upload + 1), panel);
}

// Where the picture of a step ends, counted from the step's start.
qint64 pictureEndIn(const QByteArrayList &step)
{
    const int upload = step.indexOf(TavikCommands::imageUpload());
    return sizeOf(step.mid(0, upload + 2));
}

// How many bytes a program can write into a terminal that nobody reads.
qint64 terminalCapacity()
{
    RawTerminal terminal;
    const int fd = ::open(QFile::encodeName(terminal.portName()).constData(),
                          O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    const QByteArray chunk(512, 'x');
    qint64 total = 0;
    ssize_t written = 0;
    while ((written = ::write(fd, chunk.constData(), size_t(chunk.size()))) > 0)
        total += written;
    ::close(fd);
    return total;
}

QImage blank(const ModelInfo &panel)
{
    QImage image(panel.width, panel.height, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

} // namespace

class TestPeltactlInterrupt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void interrupted_data();
    void interrupted();

private:
    // What reaches the board for the command, step by step, and what the
    // command says once the first `steps` of them are done.
    QList<QByteArrayList> stepsOf(const QString &command, bool delay) const;
    static QString doneText(const QString &command, bool delay, int steps, int total);

    QTemporaryDir m_dir;
    QStringList m_slides;
    ModelInfo m_panel;
};

void TestPeltactlInterrupt::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    m_panel = modelCatalog.value(QLatin1String(Model));
    // A kit that stops a quarter into a picture must leave peltactl with
    // bytes it cannot hand over yet.
    const qint64 capacity = terminalCapacity();
    QVERIFY(capacity > 0);
    if (capacity > m_panel.bytesPerImage() * 3 / 4 - 1000)
        QSKIP(qPrintable(
                QStringLiteral("a terminal here holds %1 bytes, most of a picture").arg(capacity)));
    for (int i = 0; i < Pictures; ++i) {
        const QString name
                = TestPictures::writeFile(m_dir.filePath(QStringLiteral("slide%1.png").arg(i)),
                                          TestPictures::encoded(slide(i), "PNG"));
        QVERIFY(!name.isEmpty());
        m_slides << name;
    }
}

QList<QByteArrayList> TestPeltactlInterrupt::stepsOf(const QString &command, bool delay) const
{
    const int slotCount = m_panel.memorySlots();
    QList<QByteArrayList> steps;
    auto encoded = [this](const QString &file) {
        PictureReader reader;
        return ImageEncoder::encode(PictureReader::asDisplayed(reader.read(file)), m_panel);
    };
    if (command == QLatin1String("show")) {
        steps << QByteArrayList {TavikCommands::imageUpload(), encoded(m_slides.first())};
    } else if (command == QLatin1String("show --slot")) {
        steps << QByteArrayList {TavikCommands::imageUpload(), encoded(m_slides.first()),
                                 TavikCommands::storeScreen(1, slotCount)};
    } else if (command == QLatin1String("slideshow")) {
        for (int i = 0; i < Pictures; ++i)
            steps << QByteArrayList {TavikCommands::imageUpload(), encoded(m_slides.at(i)),
                                     TavikCommands::storeScreen(i, slotCount)};
        steps << QByteArrayList {TavikCommands::setSlideCount(Pictures, slotCount)};
        if (delay)
            steps.last() << TavikCommands::setDefaultDelay(50);
    } else {
        const QString folder
                = FactoryImages::folderFor(m_panel.width, m_panel.height, m_panel.isRGB);
        for (const UploadStep &step : RestoreSequence::steps(folder, m_panel, slotCount))
            steps << step.writes();
    }
    return steps;
}

QString TestPeltactlInterrupt::doneText(const QString &command, bool delay, int steps, int total)
{
    const int pictures = total - 1;
    const QString storedSlots = steps == 1
            ? QStringLiteral("slot 1")
            : QStringLiteral("slots 1-%1").arg(qMin(steps, pictures));
    if (command == QLatin1String("show"))
        return steps ? QStringLiteral("the picture was shown")
                     : QStringLiteral("the picture was not shown");
    if (command == QLatin1String("show --slot"))
        return steps ? QStringLiteral("the picture was shown and stored in slot 2")
                     : QStringLiteral("the picture was neither shown nor stored in slot 2");
    if (command == QLatin1String("slideshow")) {
        const QString settings = delay
                ? QStringLiteral("the slide count and the default slide delay")
                : QStringLiteral("the slide count");
        const QString unchanged = settings
                + (delay ? QStringLiteral(" are unchanged") : QStringLiteral(" is unchanged"));
        if (steps == 0)
            return QStringLiteral("no slot was stored; ") + unchanged;
        if (steps == total)
            return QStringLiteral("stored %1 of %2 and set %3")
                    .arg(storedSlots)
                    .arg(pictures)
                    .arg(settings);
        return QStringLiteral("stored %1 of %2; %3").arg(storedSlots).arg(pictures).arg(unchanged);
    }
    if (steps == 0)
        return QStringLiteral("nothing was restored; the slots and settings are unchanged");
    if (steps == total)
        return QStringLiteral("the restore was complete; the board restarts");
    return QStringLiteral("restored %1 of %2 with the factory pictures; the other slots, the slide "
                          "count, the "
                          "default slide delay and the default LED current are unchanged, and the "
                          "board did not "
                          "restart")
            .arg(storedSlots)
            .arg(pictures);
}

void TestPeltactlInterrupt::interrupted_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("delay");
    // The step in which the kit stops taking bytes (-1: before the answer to
    // the model query), and how far into it.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("interruptions");

    auto row = [](const char *name, const char *command, int step, int offset, int interruptions,
                  bool delay = false) {
        QTest::newRow(name) << QString::fromLatin1(command) << delay << step << offset
                            << interruptions;
    };
    // A picture is 36000 bytes, and the terminal holds far less: a kit that
    // stops early enough in the last picture has peltactl still waiting to
    // send the rest.
    row("show, while asking for the panel", "show", -1, 0, 1);
    row("show, early in the picture", "show", 0, 1000, 1);
    row("show, a quarter into the picture", "show", 0, 9000, 1);
    row("show, early in the picture, twice", "show", 0, 1000, 2);
    row("show into a slot, a quarter into the picture", "show --slot", 0, 9000, 1);
    row("show into a slot, twice", "show --slot", 0, 1000, 2);

    row("slideshow, while asking for the panel", "slideshow", -1, 0, 1);
    row("slideshow, early in the first picture", "slideshow", 0, 1000, 1);
    row("slideshow, early in the first picture, twice", "slideshow", 0, 1000, 2);
    row("slideshow, mid second picture", "slideshow", 1, 18000, 1);
    row("slideshow, between the second and third pictures", "slideshow", 2, 0, 1);
    row("slideshow with a delay, between the second and third pictures", "slideshow", 2, 0, 1,
        true);
    row("slideshow, early in the third picture, twice", "slideshow", 2, 1000, 2);
    row("slideshow, early in the last picture", "slideshow", 3, 1000, 1);

    row("restore, while asking for the panel", "restore", -1, 0, 1);
    row("restore, early in the first picture", "restore", 0, 1000, 1);
    row("restore, early in the first picture, twice", "restore", 0, 1000, 2);
    row("restore, mid fourth picture", "restore", 3, 18000, 1);
    row("restore, early in the fifth picture, twice", "restore", 4, 1000, 2);
    row("restore, between the sixth and seventh pictures", "restore", 6, 0, 1);
    row("restore, early in the last picture", "restore", 9, 1000, 1);
}

void TestPeltactlInterrupt::interrupted()
{
    QFETCH(QString, command);
    QFETCH(bool, delay);
    QFETCH(int, step);
    QFETCH(int, offset);
    QFETCH(int, interruptions);

    const QList<QByteArrayList> steps = stepsOf(command, delay);
    const int total = steps.size();
    QVector<qint64> starts = {QueryBytes};
    for (const QByteArrayList &writes : steps)
        starts << starts.last() + sizeOf(writes);

    SlowKit kit(QLatin1String(Model), 1 << 20, 2);
    QVERIFY(kit.isOpen());
    SimBoard *board = kit.board();
    const int slideCount = board->slideCount();
    // Interrupted twice, it creeps on while the test waits between the two,
    // never to the end of the picture under way; once, it is let go at once.
    const qint64 pauseAt = step < 0 ? 0 : starts.at(step) + offset;
    kit.pauseAt(pauseAt,
                interruptions == 2 ? starts.at(step) + pictureEndIn(steps.at(step)) - 1 : -1);

    QStringList arguments = {QStringLiteral("--timeout"), QStringLiteral("60"),
                             QStringLiteral("-p"), kit.portName()};
    if (command.startsWith(QLatin1String("show"))) {
        arguments << QStringLiteral("show") << m_slides.first();
        if (command.endsWith(QLatin1String("--slot")))
            arguments << QStringLiteral("--slot") << QStringLiteral("2");
    } else if (command == QLatin1String("slideshow")) {
        arguments << command << m_slides;
        if (delay)
            arguments << QStringLiteral("--delay") << QStringLiteral("1");
    } else {
        arguments << command << QStringLiteral("--yes");
    }
    QProcess process;
    startPeltactl(&process, arguments);
    process.closeWriteChannel();
    QByteArray err;
    auto readErr = [&] {
        err += process.readAllStandardError();
        return err;
    };
    // The query waits in the terminal, or the board has all it may take.
    if (step < 0)
        QVERIFY(QTest::qWaitFor([&] { return kit.waiting() >= QueryBytes; }, ArrivalTimeoutMs));
    else
        QVERIFY(QTest::qWaitFor([&] { return board->bytesReceived() >= pauseAt; },
                                ArrivalTimeoutMs));

    // Still at work: the board has not taken all there is.
    QVERIFY2(process.state() == QProcess::Running && process.processId() > 0,
             readErr().constData());
    ::kill(pid_t(process.processId()), SIGINT);
    if (interruptions == 2) {
        // Noticed while the kit only creeps on: the picture is still
        // unfinished when the second one comes.
        QVERIFY2(QTest::qWaitFor([&] { return readErr().contains(FinishingNote); },
                                 ArrivalTimeoutMs),
                 err.constData());
        QVERIFY(process.state() == QProcess::Running);
        ::kill(pid_t(process.processId()), SIGINT);
    }
    kit.resume();
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                            ArrivalTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QStringList lines = QString::fromLocal8Bit(readErr()).split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    const QString last = lines.takeLast();
    // At most the note that the rest of the picture is on its way, before.
    QVERIFY2(lines.size() <= 1, err.constData());
    if (!lines.isEmpty())
        QVERIFY2(lines.first().startsWith(QLatin1String("peltactl: interrupted: finishing the")),
                 err.constData());

    // How many steps are whole: all before the one the board was in, then
    // at most the step on its way and, once it had all left, the next.
    int done = -1;
    qint64 missing = 0;
    if (interruptions == 2) {
        QCOMPARE(lines.size(), 1);
        const QRegularExpression pattern(QStringLiteral("waits for (\\d+) more picture bytes"));
        const QRegularExpressionMatch match = pattern.match(last);
        QVERIFY2(match.hasMatch(), qPrintable(last));
        missing = match.captured(1).toLongLong();
        done = step;
        QCOMPARE(last,
                 QStringLiteral("peltactl: interrupted again: stopped at once; %1; the board now "
                                "waits for %2 more picture bytes and takes whatever it gets next "
                                "as part of the picture: unplug the kit and plug it in again")
                         .arg(doneText(command, delay, done, total))
                         .arg(missing));
    } else {
        const int least = step < 0 ? 0 : offset > 0 ? step + 1 : step;
        const int most = step < 0 ? 0 : qMin(total, step + 2);
        for (int steps = least; steps <= most && done < 0; ++steps) {
            if (last
                == QStringLiteral("peltactl: interrupted: ")
                        + doneText(command, delay, steps, total))
                done = steps;
        }
        QVERIFY2(done >= 0,
                 qPrintable(QStringLiteral("%1 steps of %2 done at most: %3")
                                    .arg(most)
                                    .arg(total)
                                    .arg(last)));
    }

    // Everything peltactl let go reaches the board, and nothing more.
    const qint64 expected = interruptions == 2
            ? starts.at(done) + pictureEndIn(steps.at(done)) - missing
            : starts.at(done);
    QVERIFY2(
            QTest::qWaitFor(
                    [&] { return board->bytesReceived() >= expected && kit.waiting() == 0; },
                    ArrivalTimeoutMs),
            qPrintable(QStringLiteral("%1 of %2 bytes").arg(board->bytesReceived()).arg(expected)));
    QTest::qWait(100);
    QCOMPARE(board->bytesReceived(), expected);
    QCOMPARE(board->isReceivingImage(), interruptions == 2);
    if (interruptions == 2)
        QVERIFY(missing > 0 && missing < m_panel.bytesPerImage());

    // The whole steps are in their slots, the next slot is untouched, and
    // the settings change only with their own step.
    const int pictureSteps = command.startsWith(QLatin1String("show")) ? 1 : total - 1;
    for (int i = 0; i < pictureSteps && i <= done; ++i) {
        const QImage expectedPicture = i < done ? pictureOf(steps.at(i), m_panel) : blank(m_panel);
        if (command == QLatin1String("show"))
            QCOMPARE(board->screen(), expectedPicture);
        else
            QCOMPARE(board->slotImage(command == QLatin1String("show --slot") ? 1 : i),
                     expectedPicture);
    }
    if (command == QLatin1String("slideshow") || command == QLatin1String("restore")) {
        QCOMPARE(board->slideCount(), done == total ? total - 1 : slideCount);
        QCOMPARE(board->resetCount(), done == total && command == QLatin1String("restore") ? 1 : 0);
    }

    if (interruptions == 1) {
        // The board is between commands: another one is answered at once.
        const PeltactlRun info
                = runPeltactl({QStringLiteral("-p"), kit.portName(), QStringLiteral("info")});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains(Model), info.out.constData());
    }
}

QTEST_GUILESS_MAIN(TestPeltactlInterrupt)

#include "tst_peltactlinterrupt.moc"
