// The picture files that peltactl's commands read (show, preview, compare,
// export, slideshow), as a process against a simulated kit: a picture cut
// short or broken is refused with the reason, and nothing is sent or
// written; a name the system cannot resolve is said in the system's words;
// a file that is no regular file is refused without waiting for it.

#include "peltactlrun.h"
#include "peltactltest.h"
#include "ptyserver.h"
#include "simboard.h"
#include "testpictures.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const char Model[] = "LS027B7DH01";

// Red follows the column, green the row, and blue is x * y wrapped at 256, so neighbouring pixels
// differ. That keeps the encoded data long, and the middle byte of a file, where the tests cut or
// change it, lies among the pixel data and not in the header.
QImage picture()
{
    QImage image(400, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 240, (x * y) % 256));
    }
    return image;
}

// The words come from the C library under the test's own locale, so the comparison does not depend
// on one language's wording.
QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The one line peltactl says about the picture.
QString refusal(const QString &file, const QString &problem)
{
    return QStringLiteral("peltactl: cannot read the picture %1: %2\n").arg(file, problem);
}

} // namespace

// The sample files are written once and stay for the whole run, while each data row gets its own
// simulated kit and starts with an empty output folder. Most rows put placeholders in their
// arguments, run peltactl as a process and hand the result to checkRefused().
class TestPeltactlPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void brokenPictureRefused_data();
    void brokenPictureRefused();
    void nameSaidAsTheSystemSaysIt_data();
    void nameSaidAsTheSystemSaysIt();
    void nameInOtherBytesFoundInCLocale_data();
    void nameInOtherBytesFoundInCLocale();
    void notRegularFileRefused_data();
    void notRegularFileRefused();

private:
    // Replaces "@dir/" and "@port" in the arguments.
    QStringList expand(const QStringList &arguments) const;
    // Expects a refusal of `file` for `problem`, with nothing sent to the kit
    // and no file written.
    void checkRefused(const PeltactlRun &run, const QString &file, const QString &problem);

    // Input folder shared by all tests; what one row puts here, such as the looping link or the
    // named pipe, is still there for the next.
    QTemporaryDir m_dir;
    // Output folder, emptied by cleanup() after each row, because checkRefused() takes whatever it
    // finds here as written by the run under test.
    QTemporaryDir m_out;
    // Owned by this class: made in init(), deleted in cleanup(), and null between rows.
    PtyServer *m_server = nullptr;
};

// A check that fails here ends the whole run, since Qt Test runs no test function after a failed
// initTestCase().
void TestPeltactlPictures::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    const QByteArray png = TestPictures::encoded(picture(), "PNG");
    const QByteArray jpeg = TestPictures::encoded(picture(), "JPEG");
    QByteArray flipped = png;
    // Inverting all eight bits changes the byte whatever it was. The length stays the same, so
    // this file has to be reported as broken and not as cut short.
    flipped[png.size() / 2] = char(flipped.at(png.size() / 2) ^ 0xff);
    QByteArray badMarker = jpeg;
    // Bytes 0 to 2 are FF D8 FF, so index 3 is the code of the first marker after the start. The
    // file still begins like a JPEG and is told as a broken one.
    badMarker[3] = '\x01'; // the marker after the start of the picture
    // The names are used again in brokenPictureRefused_data(), which pairs each damaged file with
    // its message. good.png is the whole picture that the slideshow rows put around a damaged one.
    const QList<QPair<const char *, QByteArray>> files = {
        {"good.png", png},
        {"cut.jpg", jpeg.left(jpeg.size() / 2)},
        {"cut.png", png.left(png.size() / 2)},
        {"flipped.png", flipped},
        {"marker.jpg", badMarker},
        {"thin.jpg", TestPictures::withFrameSize(jpeg, 4000, 3000)},
        // Whole as it stands, but with too few rows: libpng gives up.
        {"rows.png", TestPictures::monoPng(400, 240, 10)},
    };
    for (const auto &file : files)
        QVERIFY(!TestPictures::writeFile(m_dir.filePath(QLatin1String(file.first)), file.second).isEmpty());
}

// Qt Test calls this before every data row, but after the _data function of the test, so a row
// cannot know its port in advance.
void TestPeltactlPictures::init()
{
    QVERIFY(m_out.isValid());
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // The kit reports the same model that preview, compare and export are given with --model.
    QVERIFY(m_server->board()->setModelName(QLatin1String(Model)));
}

// Without the removal, rows would disturb each other: the "C" row of
// nameInOtherBytesFoundInCLocale() leaves a preview.png, and the "C.UTF-8" row after it expects
// that there is none.
void TestPeltactlPictures::cleanup()
{
    delete m_server;
    m_server = nullptr;
    for (const QString &name : QDir(m_out.path()).entryList(QDir::Files))
        QFile::remove(m_out.filePath(name));
}

// Works only between init() and cleanup(), because "@port" is replaced by the name of the current
// kit's port. This is why the data functions store the placeholders and the tests expand them.
QStringList TestPeltactlPictures::expand(const QStringList &arguments) const
{
    QStringList result = inDir(arguments, m_dir.path());
    result.replaceInStrings(QStringLiteral("@out/"), m_out.path() + QLatin1Char('/'));
    result.replaceInStrings(QStringLiteral("@port"), m_server->portName());
    return result;
}

// The caller clears the board's record before the run. A failed check returns from this function
// only, so a caller with more to do must ask QTest::currentTestFailed() first.
void TestPeltactlPictures::checkRefused(const PeltactlRun &run, const QString &file, const QString &problem)
{
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // Only peltactl's own line: no decoder's.
    QCOMPARE(QString::fromLocal8Bit(run.err), refusal(file, problem));
    QVERIFY(boardReceivedOnly(m_server->board(), QByteArray()));
    // Folders count too, so a directory made on the way to the output also fails the test.
    QCOMPARE(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Every command is paired with every damaged picture: 6 commands and 6 pictures give 36 rows,
// named like "show of cut.jpg".
void TestPeltactlPictures::brokenPictureRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // the picture is @pic
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");

    // In the slideshow row the damaged picture stands between two good ones. As nothing may reach
    // the kit, peltactl has to check the whole list before it sends the first picture.
    const QList<QPair<const char *, QStringList>> commands = {
        {"show", strings({"-p", "@port", "show", "@pic"})},
        {"show into a slot", strings({"-p", "@port", "show", "@pic", "--slot", "3"})},
        {"preview", strings({"preview", "@pic", "-o", "@out/preview.png", "--model", Model})},
        {"compare", strings({"compare", "@pic", "-o", "@out/sheet.png", "--model", Model})},
        {"export", strings({"export", "@pic", "-o", "@out/picture.h", "--model", Model})},
        {"slideshow", strings({"-p", "@port", "slideshow", "@dir/good.png", "@pic", "@dir/good.png"})},
    };
    const QList<QPair<const char *, const char *>> pictures = {
        {"cut.jpg", "JPEG picture cut short"},
        {"cut.png", "PNG picture cut short"},
        {"flipped.png", "broken PNG picture"},
        {"marker.jpg", "broken JPEG picture"},
        {"thin.jpg", "JPEG picture cut short: its data ends before its 4000 x 3000 pixels"},
        {"rows.png", "not a readable picture (Unable to read image data)"},
    };
    for (const auto &command : commands) {
        for (const auto &picture : pictures) {
            QStringList arguments = command.second;
            // "@pic" becomes "@dir/cut.jpg", for example; the folder itself is filled in later by
            // expand().
            arguments.replaceInStrings(QStringLiteral("@pic"), QStringLiteral("@dir/") + QLatin1String(picture.first));
            QTest::addRow("%s of %s", command.first, picture.first)
                    << arguments << QString::fromLatin1(picture.first) << QString::fromLatin1(picture.second);
        }
    }
}

void TestPeltactlPictures::brokenPictureRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, problem);

    m_server->board()->clearReceived();
    checkRefused(runPeltactl(expand(arguments)), m_dir.filePath(file), problem);
    // A failed check inside checkRefused() does not end this function, so without this return the
    // second run would add its own failures to the first.
    if (QTest::currentTestFailed())
        return;

    // The same bytes on standard input.
    if (arguments.contains(QLatin1String("show"))) {
        // Only the show rows come here, as contains() compares whole arguments and "slideshow" is
        // not equal to "show". The list still holds the placeholders, so "@dir/cut.jpg" can be
        // swapped for "-", and the refusal then names standard input in place of a path.
        arguments.replaceInStrings(QStringLiteral("@dir/") + file, QStringLiteral("-"));
        PeltactlOptions options;
        options.standardInputFile = m_dir.filePath(file);
        checkRefused(runPeltactl(expand(arguments), options), QStringLiteral("standard input"), problem);
    }
}

void TestPeltactlPictures::nameSaidAsTheSystemSaysIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");

    const QString loop = QStringLiteral("loop.png");
    // 300 letters and the 4 of the ending make 304 bytes, more than the 255 that common Unix file
    // systems allow in one name.
    const QString tooLong = QString(300, QLatin1Char('x')) + QStringLiteral(".png");
    for (const char *command : {"show", "preview"}) {
        QTest::addRow("%s of a link to itself", command) << command << loop << systemReason(ELOOP);
        QTest::addRow("%s of a name too long", command) << command << tooLong << systemReason(ENAMETOOLONG);
        QTest::addRow("%s of a missing file", command) << command << QStringLiteral("missing.png")
                                                       << systemReason(ENOENT);
    }
}

void TestPeltactlPictures::nameSaidAsTheSystemSaysIt()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, problem);

    const QString loop = m_dir.filePath(QStringLiteral("loop.png"));
    // The link outlives the row in the shared folder, so it is made once. exists() would not do
    // here: it follows the link, gets nowhere and reports false, and the second attempt to make
    // the link would fail.
    if (!QFileInfo(loop).isSymLink())
        QVERIFY(QFile::link(loop, loop));
    const QString file = m_dir.filePath(name);
    const QStringList arguments = command == QLatin1String("show")
            ? QStringList{QStringLiteral("-p"), m_server->portName(), command, file}
            : QStringList{command, file, QStringLiteral("-o"), m_out.filePath(QStringLiteral("p.png")),
                          QStringLiteral("--model"), QLatin1String(Model)};
    m_server->board()->clearReceived();
    checkRefused(runPeltactl(arguments), file, problem);
}

// The same file name is found in the C and POSIX locales, where preview succeeds, and refused
// under UTF-8, where its bytes form no valid text.
void TestPeltactlPictures::nameInOtherBytesFoundInCLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("problem");

    QTest::newRow("C") << "C" << 0 << QString();
    QTest::newRow("POSIX") << "POSIX" << 0 << QString();
    QTest::newRow("C.UTF-8") << "C.UTF-8" << 1
                             << "its name is not valid in the locale's character encoding (UTF-8)";
}

void TestPeltactlPictures::nameInOtherBytesFoundInCLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, exitCode);
    QFETCH(QString, problem);

    // "café.png" in Latin-1: the byte E9 starts no UTF-8 character.
    const QByteArray latin1 = QByteArray("caf\xe9.png");
    const QString folder = m_dir.filePath(QStringLiteral("latin1"));
    QVERIFY(QDir().mkpath(folder));
    // The path is put together as bytes, since the name cannot pass through a QString and come out
    // the same in every locale.
    const QByteArray path = QFile::encodeName(folder) + '/' + latin1;
    // Qt cannot name it to remove it.
    const auto removed = qScopeGuard([&path] { std::remove(path.constData()); });
    {
        FILE *out = std::fopen(path.constData(), "wb");
        QVERIFY(out);
        const QByteArray png = TestPictures::encoded(picture(), "PNG");
        QCOMPARE(std::fwrite(png.constData(), 1, size_t(png.size()), out), size_t(png.size()));
        // Closing flushes the stdio buffer, so the whole picture is on disk before peltactl
        // starts.
        std::fclose(out);
    }
    // Arguments in bytes of their own: through the shell, as a user gives them.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PELTA_PORT", "LANG", "LC_CTYPE"})
        environment.remove(QLatin1String(name));
    // LC_ALL overrides the other locale variables, so the row's locale is the one that counts for
    // peltactl.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    // The shell command gives the bare file name, so peltactl must start in its folder; the
    // refusal expected below therefore has no folder in it either.
    process.setWorkingDirectory(folder);
    const QString output = m_out.filePath(QStringLiteral("preview.png"));
    // After -c and the script, the first argument becomes $0, here the path of peltactl, and the
    // rest become "$@", here the output and model options. printf turns octal 351 into the byte E9
    // (3 * 64 + 5 * 8 + 1 = 233).
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" preview \"$(printf 'caf\\351.png')\" \"$@\""),
                   QStringLiteral(PELTACTL_PATH), QStringLiteral("-o"), output, QStringLiteral("--model"),
                   QLatin1String(Model)});
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    if (exitCode == 0) {
        QCOMPARE(err, QString());
        QVERIFY(QFileInfo::exists(output));
    } else {
        // The expected name is decoded in the same way as the output, under the locale of the test
        // and not that of the child.
        QCOMPARE(err, refusal(QString::fromLocal8Bit(latin1), problem));
        QVERIFY(!QFileInfo::exists(output));
    }
}

// 5 commands and 2 files give 10 rows. As with broken pictures, slideshow has a good picture first
// and still may not send it.
void TestPeltactlPictures::notRegularFileRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // the file is @file
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");

    const QList<QPair<const char *, QStringList>> commands = {
        {"show", strings({"-p", "@port", "show", "@file"})},
        {"preview", strings({"preview", "@file", "-o", "@out/preview.png", "--model", Model})},
        {"compare", strings({"compare", "@file", "-o", "@out/sheet.png", "--model", Model})},
        {"export", strings({"export", "@file", "-o", "@out/picture.bin", "--model", Model})},
        {"slideshow", strings({"-p", "@port", "slideshow", "@dir/good.png", "@file"})},
    };
    // A named pipe that nobody writes to: opening it to read would wait.
    const QList<QPair<QString, const char *>> files = {
        {QStringLiteral("@dir/pipe.png"), "a named pipe, not a regular file"},
        {QStringLiteral("/dev/null"), "a device, not a regular file"},
    };
    for (const auto &command : commands) {
        for (const auto &file : files) {
            QStringList arguments = command.second;
            arguments.replaceInStrings(QStringLiteral("@file"), file.first);
            // The row is named after the last part of the path, for example "show of pipe.png" or
            // "show of null".
            QTest::addRow("%s of %s", command.first, qPrintable(QFileInfo(file.first).fileName()))
                    << arguments << file.first << QString::fromLatin1(file.second);
        }
    }
}

void TestPeltactlPictures::notRegularFileRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, problem);

    // mkfifo() fails if the name exists, so the pipe is made by the first row and kept for the
    // others. Mode 0600 lets the test's user read it, so the refusal cannot come from missing
    // permission.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.png"));
    if (!QFileInfo::exists(pipe))
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_server->board()->clearReceived();
    // inDir() fills in the folder for the pipe; /dev/null has no placeholder and is expected under
    // its own name.
    checkRefused(runPeltactl(expand(arguments)), inDir(file, m_dir.path()), problem);
}

// The guiless main creates a QCoreApplication, which is enough for QImage and needs no display.
// The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPeltactlPictures)
#include "tst_peltactlpictures.moc"
