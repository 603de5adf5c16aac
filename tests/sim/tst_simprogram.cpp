// The simulated kit's program, run as a process as the controller's users and
// scripts run it: with and without its window.

#include "factoryimages.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelstream.h"
#include "picturereader.h"
#include "tavikcommands.h"

#include <QSerialPort>
#include <QtTest>

#include <initializer_list>
#include <csignal>
#include <sys/types.h>
#include <utility>

Q_DECLARE_METATYPE(PanelStream::View)

namespace {

// Generous: only ever reached when something is broken.
constexpr int TimeoutMs = 20000;

QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    // No display to reach: a console program that made a GUI application
    // on the X11 platform would end at once.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// An AddressSanitizer option for a program that a test starts, after those
// the suite runs with.
void addSanitizerOption(QProcessEnvironment *env, const QString &option)
{
    const QString options = env->value(QStringLiteral("ASAN_OPTIONS"));
    env->insert(QStringLiteral("ASAN_OPTIONS"), options.isEmpty() ? option : options + QLatin1Char(':') + option);
}

// Black and white stripes, a different width for each seed, and a white mark
// in the top-left corner only.
QImage stripes(const ModelInfo &panel, int seed)
{
    QImage picture(panel.width, panel.height, QImage::Format_RGB888);
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            picture.setPixel(x, y, (x / (seed + 2)) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    for (int y = 8; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

QImage screenshot(const QString &file)
{
    return QImage(file).convertToFormat(QImage::Format_RGB888);
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *word : list)
        result << QString::fromLatin1(word);
    return result;
}

QString nextLine(QProcess &process)
{
    if (!process.canReadLine() && !QTest::qWaitFor([&] { return process.canReadLine(); }, TimeoutMs))
        return QString();
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

} // namespace

class TestSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void endsAtOnceWithoutDisplay_data();
    void endsAtOnceWithoutDisplay();
    void helpNamesModelsAndExitStatus();
    void restartPlaysSlideshow_data();
    void restartPlaysSlideshow();
    void startsFreshFromFactory_data();
    void startsFreshFromFactory();
    void linkGoesOnSignals_data();
    void linkGoesOnSignals();
    void linkGoesWithTheDisplay();
    void linkGoesOnACrash_data();
    void linkGoesOnACrash();
};

void TestSimProgram::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(SIM_PATH)), SIM_PATH);
}

void TestSimProgram::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("zoom without window") << words({"--zoom", "3"}) << QStringLiteral("--zoom needs --window");
    QTest::newRow("zoom 0") << words({"--window", "--zoom", "0"}) << QStringLiteral("Invalid zoom \"0\"");
    QTest::newRow("zoom 9") << words({"--window", "--zoom", "9"}) << QStringLiteral("Invalid zoom \"9\"");
    QTest::newRow("zoom text") << words({"--window", "--zoom", "big"}) << QStringLiteral("Invalid zoom \"big\"");
    QTest::newRow("unknown model, window") << words({"--window", "--model", "LS000"})
                                           << QStringLiteral("Unknown panel model \"LS000\"");
    QTest::newRow("unknown view") << words({"--view", "sideways"})
                                  << QStringLiteral("Invalid view \"sideways\": give portrait or landscape");
    QTest::newRow("record in a missing folder")
            << words({"--record", "/nonexistent-folder/record.bin"})
            << QStringLiteral("Cannot write the record /nonexistent-folder/record.bin");
    QTest::newRow("window as the firmware text")
            << words({"--firmware", "--window", "--zoom", "2"}) << QStringLiteral("--zoom needs --window");
    QTest::newRow("unknown option") << words({"--nosuch"}) << QStringLiteral("Unknown option 'nosuch'.");
    QTest::newRow("unknown option, window") << words({"--window", "--nosuch"})
                                            << QStringLiteral("Unknown option 'nosuch'.");
    QTest::newRow("option without its value") << words({"--model"})
                                              << QStringLiteral("Missing value after '--model'.");
    QTest::newRow("argument") << words({"kit"}) << QStringLiteral("Unexpected argument: kit");
    QTest::newRow("model in lower case") << words({"--model", "ls027b7dh01"})
                                         << QStringLiteral("Unknown panel model \"ls027b7dh01\" (did you mean LS027B7DH01?)");
    QTest::newRow("model a letter short") << words({"--window", "--model", "LPM027M28B"})
                                          << QStringLiteral("Unknown panel model \"LPM027M28B\" (did you mean LPM027M128B?)");
    QTest::newRow("model like several") << words({"--model", "LS013B7DH04"})
                                        << QStringLiteral("Unknown panel model \"LS013B7DH04\". Known models: ");
    QTest::newRow("link in a missing folder")
            << words({"--link", "/nonexistent-folder/dir/kit"})
            << QStringLiteral("Cannot create the link /nonexistent-folder/dir/kit: No such file or directory");
    QTest::newRow("link over a folder") << words({"--link", "."})
                                        << QStringLiteral("Not replacing .: it is not a symbolic link");
}

void TestSimProgram::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess sim;
    sim.setProcessEnvironment(environment());
    sim.start(QStringLiteral(SIM_PATH), arguments);
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QCOMPARE(sim.readAllStandardOutput(), QByteArray());
    const QString errors = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

void TestSimProgram::endsAtOnceWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    QTest::newRow("--help") << words({"--window", "--help"}) << 0 << QStringLiteral("Exit status:");
    QTest::newRow("help with Qt's options") << words({"--window", "--help-all"}) << 0
                                            << QStringLiteral("--model <name>");
    QTest::newRow("--version") << words({"--window", "--version"}) << 0 << QStringLiteral("pelta-devkit-sim 0.");
    QTest::newRow("unknown option") << words({"--window", "--nosuch"}) << 2 << QStringLiteral("See --help.");
    QTest::newRow("unknown option after Qt's own")
            << words({"--window", "-qwindowgeometry", "+800+0", "--nosuch"}) << 2
            << QStringLiteral("Unknown option 'nosuch'. See --help.");
}

// What only prints, or ends at a mistake, makes no window even with --window:
// it works over SSH too.
void TestSimProgram::endsAtOnceWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QProcess sim;
    sim.setProcessEnvironment(environment(QStringLiteral("xcb")));
    sim.start(QStringLiteral(SIM_PATH), arguments);
    QVERIFY(sim.waitForFinished(TimeoutMs));
    const QString printed = QString::fromLocal8Bit(sim.readAllStandardOutput() + sim.readAllStandardError());
    QVERIFY2(sim.exitStatus() == QProcess::NormalExit, qPrintable(printed));
    QCOMPARE(sim.exitCode(), exitCode);
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

// The help ends with every panel model and the exit status, which the
// manual page takes from it.
void TestSimProgram::helpNamesModelsAndExitStatus()
{
    QProcess sim;
    sim.setProcessEnvironment(environment());
    sim.start(QStringLiteral(SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QCOMPARE(sim.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(sim.readAllStandardOutput());
    const int models = help.indexOf(QStringLiteral("\nPanel models:\n"));
    const int status = help.indexOf(QStringLiteral("\nExit status:\n"));
    QVERIFY2(models > help.indexOf(QStringLiteral("\nOptions:\n")) && status > models, qPrintable(help));
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const QString line = QStringLiteral("\n  %1  %2 x %3, %4")
                                     .arg(it.key(), -12)
                                     .arg(it->width)
                                     .arg(it->height)
                                     .arg(it->isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"));
        QVERIFY2(help.indexOf(line, models) > models, qPrintable(line));
    }
    QVERIFY2(help.indexOf(QStringLiteral("\n  2  usage error"), status) > status, qPrintable(help));
}

void TestSimProgram::restartPlaysSlideshow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");

    QTest::newRow("console") << QStringList() << QStringLiteral("xcb");
    QTest::newRow("window") << words({"--window", "--zoom", "1"}) << QStringLiteral("offscreen");
}

// After "\eb" the kit comes back on a new port, the link follows, and the
// board plays its slides, written as a person sees them (the panel here is
// mounted turned by 180 degrees), until the first command. The record holds
// every byte the kit got, on both ports.
void TestSimProgram::restartPlaysSlideshow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("port"));
    const QString screen = dir.filePath(QStringLiteral("screen.png"));
    const QString record = dir.filePath(QStringLiteral("record.bin"));
    const QString model = QStringLiteral("LS013B7DH05");
    const ModelInfo panel = modelCatalog.value(model);

    QProcess sim;
    sim.setProcessEnvironment(environment(platform));
    sim.start(QStringLiteral(SIM_PATH),
              arguments + QStringList{QStringLiteral("--model"), model, QStringLiteral("--link"), link,
                                      QStringLiteral("--screenshot"), screen, QStringLiteral("--record"),
                                      record});
    QVERIFY(sim.waitForStarted());
    const QString firstPort = nextLine(sim);
    QVERIFY(!firstPort.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), firstPort);

    const QList<QImage> slides{stripes(panel, 0), stripes(panel, 1), stripes(panel, 2)};
    // A second a slide (ticks of 20 ms): long enough that reading each new
    // screenshot on a busy machine misses none.
    constexpr int DelayTicks = 50;
    QString secondPort;
    QByteArray bytes;
    {
        QSerialPort port(link);
        QVERIFY(port.open(QIODevice::ReadWrite));
        for (int slot = 0; slot < slides.size(); ++slot)
            bytes += TavikCommands::imageUpload() + ImageEncoder::encode(slides.at(slot), panel)
                     + TavikCommands::storeScreen(slot, panel.memorySlots());
        bytes += TavikCommands::setSlideCount(slides.size(), panel.memorySlots())
                 + TavikCommands::setDefaultDelay(DelayTicks) + TavikCommands::resetBoard();
        port.write(bytes);
        QVERIFY(port.waitForBytesWritten(TimeoutMs));
        secondPort = nextLine(sim);
    }
    QVERIFY(!secondPort.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(link).symLinkTarget(), secondPort, TimeoutMs);

    // The slides in turn, 0, 1, 2, 0, ...: every change is one step on. The
    // screenshot is read only when it was written anew.
    QList<int> seen;
    QDateTime written;
    QVERIFY(QTest::qWaitFor(
            [&] {
                const QDateTime modified = QFileInfo(screen).lastModified();
                if (modified == written)
                    return false;
                written = modified;
                const int index = slides.indexOf(screenshot(screen));
                if (seen.isEmpty() || seen.last() != index)
                    seen << index;
                return seen.size() >= 5;
            },
            TimeoutMs));
    QStringList order;
    for (int index : std::as_const(seen))
        order << QString::number(index);
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY2(seen.at(i) == (seen.at(i - 1) + 1) % 3, qPrintable(order.join(QLatin1Char(' '))));

    // The first command ends the slideshow.
    QSerialPort port(link);
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.write(TavikCommands::getVersion());
    QTRY_VERIFY_WITH_TIMEOUT(port.canReadLine(), TimeoutMs);
    QCOMPARE(port.readLine(), QByteArray("version=1.0-sim\r\n"));
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.readAll(), bytes + TavikCommands::getVersion());
    const QImage still = screenshot(screen);
    QTest::qWait(2 * DelayTicks * 20);
    QCOMPARE(screenshot(screen), still);

    sim.terminate();
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QCOMPARE(sim.exitCode(), 0);
    // The link goes with the kit.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimProgram::startsFreshFromFactory_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<PanelStream::View>("view");

    using View = PanelStream::View;
    QTest::newRow("fresh, held upright") << QStringList() << true << View::Portrait;
    QTest::newRow("fresh, on its side") << words({"--view", "landscape"}) << true << View::Landscape;
    QTest::newRow("blank") << words({"--blank"}) << false << View::Portrait;
    QTest::newRow("blank, in a window") << words({"--blank", "--window"}) << false << View::Portrait;
}

// A kit as it leaves the factory shows its first factory picture at once,
// upright as the kit is held, and plays the others; a blank one shows black.
void TestSimProgram::startsFreshFromFactory()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, factory);
    QFETCH(PanelStream::View, view);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString screen = dir.filePath(QStringLiteral("screen.png"));
    const ModelInfo panel = modelCatalog.value(QStringLiteral("LS027B7DH01"));
    QProcess sim;
    sim.setProcessEnvironment(environment());
    sim.start(QStringLiteral(SIM_PATH), arguments + QStringList{QStringLiteral("--screenshot"), screen});
    QVERIFY(sim.waitForStarted());
    const QString port = nextLine(sim);
    QVERIFY(!port.isEmpty());

    QImage expected(panel.width, panel.height, QImage::Format_RGB888);
    expected.fill(Qt::black);
    if (factory) {
        const QString folder = FactoryImages::folderFor(panel.width, panel.height, panel.isRGB);
        PictureReader reader;
        const QImage first = reader.read(QDir(folder).filePath(FactoryImages::pictureNames(folder).first()));
        expected = PanelStream::decode(ImageEncoder::encode(first, panel), panel);
    }
    expected = PanelStream::inView(expected, panel, view);
    QTRY_COMPARE_WITH_TIMEOUT(screenshot(screen), expected, TimeoutMs);

    QSerialPort serial(port);
    QVERIFY(serial.open(QIODevice::ReadWrite));
    serial.write(TavikCommands::getSlideCount());
    QTRY_VERIFY_WITH_TIMEOUT(serial.canReadLine(), TimeoutMs);
    QCOMPARE(serial.readLine(), factory ? QByteArray("slides=9\r\n") : QByteArray("slides=1\r\n"));
    serial.close();

    sim.terminate();
    QVERIFY(sim.waitForFinished(TimeoutMs));
}

void TestSimProgram::linkGoesOnSignals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("signalNumbers");

    QTest::newRow("Ctrl+C") << QStringList() << QList<int>{SIGINT};
    QTest::newRow("SIGTERM") << QStringList() << QList<int>{SIGTERM};
    QTest::newRow("hang-up") << QStringList() << QList<int>{SIGHUP};
    // As a run command's Ctrl+C reaches the kit, and its SIGTERM at once.
    QTest::newRow("Ctrl+C, then SIGTERM") << QStringList() << QList<int>{SIGINT, SIGTERM};
    QTest::newRow("window, Ctrl+C, then SIGTERM") << words({"--window"}) << QList<int>{SIGINT, SIGTERM};
    QTest::newRow("window, hang-up") << words({"--window"}) << QList<int>{SIGHUP};
}

// However the kit is ended, its link goes with it: left behind, it would
// point at a terminal that another program may get next.
void TestSimProgram::linkGoesOnSignals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, signalNumbers);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("port"));
    QProcess sim;
    sim.setProcessEnvironment(environment());
    sim.start(QStringLiteral(SIM_PATH), arguments + QStringList{QStringLiteral("--blank"), QStringLiteral("--link"), link});
    QVERIFY(sim.waitForStarted());
    QVERIFY(!nextLine(sim).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());

    for (int number : signalNumbers)
        QCOMPARE(::kill(pid_t(sim.processId()), number), 0);
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

// The kit's window on an X server that goes away: Qt ends the program at
// once, and the link still goes.
void TestSimProgram::linkGoesWithTheDisplay()
{
    const QString xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbPath.isEmpty())
        QSKIP("needs Xvfb");
    QProcess xvfb;
    // Xvfb picks a free display and writes its number once it takes clients.
    xvfb.start(xvfbPath, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    QVERIFY(xvfb.waitForStarted());
    const QString display = nextLine(xvfb);
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("port"));
    QProcessEnvironment env = environment(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    // Qt ends the program from inside its event loop, its own objects left
    // as they are: under the sanitizers, that is no leak of the kit's.
    addSanitizerOption(&env, QStringLiteral("detect_leaks=0"));
    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(SIM_PATH), {QStringLiteral("--window"), QStringLiteral("--blank"),
                                         QStringLiteral("--link"), link});
    QVERIFY(sim.waitForStarted());
    QVERIFY(!nextLine(sim).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());

    xvfb.terminate();
    QVERIFY(xvfb.waitForFinished(TimeoutMs));
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QVERIFY2(!QFileInfo(link).isSymLink(),
             qPrintable(QStringLiteral("%1 %2: %3")
                                .arg(sim.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code")
                                                                              : QStringLiteral("ended by signal"))
                                .arg(sim.exitCode())
                                .arg(QString::fromLocal8Bit(sim.readAllStandardError()))));
}

void TestSimProgram::linkGoesOnACrash_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("segmentation fault") << int(SIGSEGV);
    QTest::newRow("abort") << int(SIGABRT);
}

// Qt's display connection can fault as the display goes away: even then the
// link goes, and the program still ends by the signal.
void TestSimProgram::linkGoesOnACrash()
{
    QFETCH(int, signalNumber);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("port"));
    QProcessEnvironment env = environment();
    // The sanitizer's own report of the fault is not wanted here.
    addSanitizerOption(&env, QStringLiteral("handle_segv=0"));
    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(SIM_PATH), {QStringLiteral("--blank"), QStringLiteral("--link"), link});
    QVERIFY(sim.waitForStarted());
    QVERIFY(!nextLine(sim).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());

    QCOMPARE(::kill(pid_t(sim.processId()), signalNumber), 0);
    QVERIFY(sim.waitForFinished(TimeoutMs));
    QCOMPARE(sim.exitStatus(), QProcess::CrashExit);
    QCOMPARE(sim.exitCode(), signalNumber);
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimProgram)

#include "tst_simprogram.moc"
