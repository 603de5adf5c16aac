// peltactl export as a process: each format against the bytes show sends a
// simulated kit for the same picture, the C header built by the system's C
// compiler, several pictures into a folder, and what is refused with nothing
// written.

#include "encodeoptions.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "picturereader.h"
#include "ptyserver.h"
#include "simboard.h"

#include <QtTest>
#include <QRegularExpression>

namespace {

// The three names serve as keys of modelCatalog, as --model arguments and as the simulated board's
// model name. A name the board refuses makes shownStream come back empty, and the size check after
// it then fails.
const char *const Mono = "LS027B7DH01";
const char *const Colour = "LPM027M128B";
const char *const Turned = "LS013B7DH05"; // mounted upside down

// The array of a C header and its defines, read back as a compiler would
// read the literals.
struct CArray
{
    // Only defines with a plain decimal value get in. A missing one reads as 0 through value(),
    // which then fails against the panel's real size.
    QMap<QString, int> defines;
    QByteArray bytes;
    QList<int> perLine; // literals on each line of the array
};

// Searches the text instead of parsing C, so it depends on the exact layout of the declaration.
// When the array is not found the bytes stay empty, and the caller's comparison with the shown
// stream reports it.
CArray readCArray(const QByteArray &text, const QString &name)
{
    CArray array;
    // The multiline option lets ^ and $ match at every line, not just at the ends of the text.
    // "#define out_WIDTH 400" gives out_WIDTH the value 400, while a define without a number, such
    // as an include guard, is passed over.
    const QRegularExpression define(QStringLiteral("^#define (\\w+) (\\d+)$"), QRegularExpression::MultilineOption);
    for (auto it = define.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        array.defines.insert(match.captured(1), match.captured(2).toInt());
    }
    // For the name "out" this is "static const unsigned char out[out_BYTES] = {" and a line end.
    // An array under another name, or sized by a literal, is therefore not found.
    const QByteArray start = "static const unsigned char " + name.toLatin1() + '[' + name.toLatin1() + "_BYTES] = {\n";
    const int from = text.indexOf(start);
    const int to = text.indexOf("};", from);
    // The defines read so far are still returned, so a failing test can tell a missing array from
    // a missing define.
    if (from < 0 || to < 0)
        return array;
    const QRegularExpression literal(QStringLiteral("0x([0-9a-f]{2})"));
    // The text strictly between the opening line and the closing brace. With the start at 100, 40
    // bytes long, and the brace at 500, it is 500 - 100 - 40 = 360 bytes from 140 on.
    const QString body = QString::fromLatin1(text.mid(from + start.size(), to - from - start.size()));
    // Empty parts are skipped because a line end just before the closing brace would otherwise add
    // a line with a count of 0 and upset the check on the number of lines.
    for (const QString &line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        array.perLine << 0;
        // The loop's step counts each literal on the line just added. "0xff" is captured as "ff"
        // and stored as the byte 255; the pattern takes lower-case digits only, so a literal in
        // capitals would be missing from the bytes.
        for (auto it = literal.globalMatch(line); it.hasNext(); ++array.perLine.last())
            array.bytes.append(char(it.next().captured(1).toInt(nullptr, 16)));
    }
    return array;
}

// A file that cannot be opened reads the same as an empty one, so a missing output shows up as a
// difference in bytes rather than as an error of its own.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The byte tests take what show makes the simulated kit receive as the reference, then run export
// on the same picture and compare. severalIntoFolder instead encodes its pictures in this process,
// and refused looks at the message, the exit code and a folder that must stay empty. The programs
// are separate processes, but the kit lives in this one, so its events must be handled here for
// the bytes to arrive.
class TestPeltactlExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formats_data();
    void formats();
    void headerCompiles_data();
    void headerCompiles();
    void severalIntoFolder();
    void refused_data();
    void refused();

private:
    QString picture(const QString &name) const { return m_dir.filePath(name); }
    // What show sends the simulated kit with the panel after the upload
    // command; the kit's screen then holds its pixels.
    QByteArray shownStream(const QString &model, const QString &file, const QStringList &options);

    // Holds the test pictures and also the files that formats() exports. It lasts for the whole
    // run, so outputs of earlier rows are still there unless removed.
    QTemporaryDir m_dir;
    // Made by init() and deleted by cleanup(), which Qt Test calls around every data row, so it is
    // valid only while a test function runs.
    PtyServer *m_server = nullptr;
};

// A failure here keeps Qt Test from running the test functions, which would all fail without the
// program or the pictures.
void TestPeltactlExport::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTestFiles(m_dir.path()));
}

// A new kit for each row, so that no model, screen or received bytes carry over from the row
// before.
void TestPeltactlExport::init()
{
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestPeltactlExport::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

// Gives an empty array on any failure, since QVERIFY returns no value and cannot be used in a
// function that must return one. Callers have to check the size before they rely on the bytes.
QByteArray TestPeltactlExport::shownStream(const QString &model, const QString &file, const QStringList &options)
{
    SimBoard *board = m_server->board();
    if (!board->setModelName(model))
        return QByteArray();
    // Cleared after the model is set and before show starts, so that the bytes counted below begin
    // with this run's first command.
    board->clearReceived();
    const PeltactlRun shown
            = runPeltactl(QStringList{QStringLiteral("show"), file, QStringLiteral("-p"), m_server->portName()} + options);
    if (shown.exitCode != 0)
        return QByteArray();
    // All that show must send ahead of the pixels, in this order. Another command, or the same
    // ones in another order, fails the startsWith check below.
    const QByteArray header = cmd("?M") + cmd("c") + cmd("D");
    const int total = header.size() + board->model().bytesPerImage();
    // The program can end before this process has handled its last bytes, so their arrival is
    // waited for. The size must match exactly: surplus bytes that carry it past the total make the
    // wait run out and the result empty.
    if (!QTest::qWaitFor([&] { return board->received().size() == total; }, ArrivalTimeoutMs)
        || !board->received().startsWith(header))
        return QByteArray();
    return board->received().mid(header.size());
}

// Picture options stand in a column of their own because show must get the same ones as export;
// otherwise the two streams would differ for a good reason. Options about the file go to export
// alone.
void TestPeltactlExport::formats_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("fileOptions"); // for export only
    QTest::addColumn<QStringList>("encoding");    // for show and export
    QTest::addColumn<QString>("how");             // the panel by "--model" or by the kit on "--port"
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name"); // of the C array

    // The default array name "out" fits the outputs called out.h and out.c. Rows whose array is
    // named otherwise give the name, and the formats without an array ignore it.
    auto row = [](const QByteArray &name, const char *model, const char *picture, const char *output, const char *format,
                  std::initializer_list<const char *> fileOptions = {},
                  std::initializer_list<const char *> encoding = {}, const char *how = "--model",
                  const char *arrayName = "out") {
        QTest::newRow(name.constData()) << model << picture << output << strings(fileOptions) << strings(encoding)
                                        << how << format << arrayName;
    };
    for (const char *model : {Mono, Colour, Turned}) {
        row(QByteArray("bin, ") + model, model, "photo.jpg", "out.bin", "bin");
        row(QByteArray("c, ") + model, model, "alpha.png", "out.h", "c");
    }
    // The colour panel is left out because export refuses pbm and xbm for it, as refused()
    // expects.
    for (const char *model : {Mono, Turned}) {
        row(QByteArray("pbm, ") + model, model, "photo.jpg", "out.pbm", "pbm");
        row(QByteArray("xbm, ") + model, model, "indexed.png", "out.xbm", "xbm");
    }
    row("c as .c", Mono, "mono.png", "out.c", "c");
    row("extension in capitals", Turned, "plain.png", "OUT.PBM", "pbm");
    // The extension .txt names no format, so only the option can choose one; its capitals must not
    // matter.
    row("--format over the extension", Mono, "photo.jpg", "out.txt", "xbm", {"--format", "XBM"});
    // The extension alone would mean bin, so an array in the output shows that --format wins over
    // it.
    row("--format c, named", Colour, "photo.jpg", "out.bin", "c", {"--format=c", "--name", "splash"}, {}, "--model",
        "splash");
    row("picture options", Mono, "photo.jpg", "out.pbm", "pbm", {},
        {"--dither", "ordered", "--invert", "--rotate", "90", "--fit", "cover"});
    row("picture options, colour", Colour, "alpha.png", "out.h", "c", {},
        {"--dither", "jarvis", "--serpentine", "--contrast", "30"});
    row("the kit's colour panel", Colour, "photo.jpg", "out.bin", "bin", {}, {}, "--port");
    row("the kit's turned panel", Turned, "alpha.png", "out.xbm", "xbm", {}, {}, "--port");
    row("bin to standard output", Colour, "indexed.png", "-", "bin", {"--format", "bin"});
    // There is no output file to name the array after, so photo.jpg gives "photo".
    row("c to standard output, named after the picture", Turned, "photo.jpg", "-", "c", {"--format", "c"}, {},
        "--model", "photo");
}

void TestPeltactlExport::formats()
{
    QFETCH(QString, model);
    QFETCH(QString, picture);
    QFETCH(QString, output);
    QFETCH(QStringList, fileOptions);
    QFETCH(QStringList, encoding);
    QFETCH(QString, how);
    QFETCH(QString, format);
    QFETCH(QString, name);

    // The fetched string called picture hides the method of that name, hence this->.
    const QString file = this->picture(picture);
    const QByteArray stream = shownStream(model, file, encoding);
    const ModelInfo panel = modelCatalog.value(model);
    // Stops here if show failed, before an empty reference is compared with anything.
    QCOMPARE(stream.size(), panel.bytesPerImage());
    // Taken before export runs, because in the "--port" rows export talks to this same kit.
    const QImage screen = m_server->board()->screen();

    const bool toStandardOutput = output == QLatin1String("-");
    const QString out = toStandardOutput ? output : m_dir.filePath(output);
    // Several rows write out.bin, out.h or out.pbm in the shared folder. A file left by an earlier
    // row could hide that this export wrote nothing.
    if (!toStandardOutput)
        QFile::remove(out);
    QStringList arguments = QStringList{QStringLiteral("export"), file, QStringLiteral("-o"), out} + fileOptions + encoding;
    // The port given beside --model does not exist. Opening it would make export fail, so success
    // shows that the panel's name alone is enough.
    if (how == QLatin1String("--model"))
        arguments << QStringLiteral("--model") << model << QStringLiteral("-p") << QStringLiteral("/dev/no-such-kit");
    else
        arguments << QStringLiteral("-p") << m_server->portName();
    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    if (!toStandardOutput)
        QCOMPARE(run.out, QByteArray());
    const QByteArray written = toStandardOutput ? run.out : fileBytes(out);

    if (format == QLatin1String("bin")) {
        QCOMPARE(written, stream);
    } else if (format == QLatin1String("c")) {
        const CArray array = readCArray(written, name);
        QCOMPARE(array.bytes, stream);
        QCOMPARE(array.defines.value(name + QStringLiteral("_WIDTH")), panel.width);
        QCOMPARE(array.defines.value(name + QStringLiteral("_HEIGHT")), panel.height);
        QCOMPARE(array.defines.value(name + QStringLiteral("_BYTES")), stream.size());
        // Sixteen to a line; the last line may hold fewer.
        QCOMPARE(array.perLine.size(), (stream.size() + 15) / 16);
        // With 20 bytes the check above asks for (20 + 15) / 16 = 2 lines, and here a line of 16
        // and one of 4 pass, as 1 >= 2 - 1.
        QVERIFY(array.perLine.count(16) >= array.perLine.size() - 1);
        QVERIFY(written.contains(model.toLatin1()));
        QVERIFY(written.contains("Made by: peltactl export "));
    } else {
        // Read by Qt's own readers of the standard formats: dark pixels of the
        // kit's screen are black there, lit ones white.
        const bool pbm = format == QLatin1String("pbm");
        // P4 marks the binary kind of PBM. The XBM define carries the name taken from out.xbm or
        // out.txt.
        QVERIFY(written.startsWith(pbm ? "P4\n" : "#define out_width "));
        // The format is named so that Qt uses that reader and does not pick one by looking at the
        // data.
        const QImage image = QImage::fromData(written, pbm ? "PBM" : "XBM");
        QVERIFY(!image.isNull());
        // Images of different pixel formats never compare equal, so the file's image is converted
        // first.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB888), screen);
    }
}

void TestPeltactlExport::headerCompiles_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("file"); // the header's file name
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name"); // of the array

    QTest::newRow("monochrome") << Mono << "logo.h" << QStringList() << "logo";
    QTest::newRow("colour") << Colour << "photo.h" << QStringList() << "photo";
    QTest::newRow("turned") << Turned << "turned.h" << QStringList() << "turned";
    // The name without .h is "2 logo-final.v2". Its space, dash and dot become underscores, and
    // image_ goes in front because an identifier cannot start with a digit.
    QTest::newRow("name from an odd file name") << Mono << "2 logo-final.v2.h" << QStringList() << "image_2_logo_final_v2";
    // "int" has only valid letters but is a C keyword, so it needs the prefix as well.
    QTest::newRow("name from a keyword") << Colour << "int.h" << QStringList() << "image_int";
    QTest::newRow("--name") << Turned << "any.h" << strings({"--name", "Splash_2"}) << "Splash_2";
}

// Goes beyond readCArray, which only matches text: a real compiler must accept the header, and the
// built program prints the array back for comparison with what show sent.
void TestPeltactlExport::headerCompiles()
{
    QFETCH(QString, model);
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, name);

    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("cc"));
    if (compiler.isEmpty())
        QSKIP("No C compiler (cc) on the PATH: the exported header is not compiled");

    const QString photo = picture(QStringLiteral("photo.jpg"));
    const QByteArray stream = shownStream(model, photo, {});
    QCOMPARE(stream.size(), modelCatalog.value(model).bytesPerImage());

    QTemporaryDir build;
    QVERIFY(build.isValid());
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("export"), photo, QStringLiteral("--model"), model,
                                                    QStringLiteral("-o"), build.filePath(file)}
                                        + options);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    // Included twice, as a header may be: the guard holds.
    const QByteArray include = "#include \"" + file.toUtf8() + "\"\n";
    const QByteArray n = name.toLatin1();
    // The program returns 2 when the array's size does not fit its own defines. Each row is
    // rounded up to whole bytes, so a width of 130 would take (130 + 7) / 8 = 17, times 3 on a
    // colour panel. Otherwise it prints every byte as two hex digits.
    const QByteArray program = "#include <stdio.h>\n" + include + include
                               + "int main(void)\n{\n"
                                 "    size_t i;\n"
                                 "    if (sizeof " + n + " != " + n + "_BYTES || " + n + "_BYTES != " + n + "_HEIGHT * (("
                               + n + "_WIDTH + 7) / 8) * " + QByteArray(modelCatalog.value(model).isRGB ? "3" : "1")
                               + ")\n        return 2;\n"
                                 "    for (i = 0; i < " + n + "_BYTES; ++i)\n"
                                 "        printf(\"%02x\", " + n + "[i]);\n"
                                 "    return 0;\n}\n";
    QFile source(build.filePath(QStringLiteral("main.c")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(program);
    // Closing writes out the buffered text, which has to be on disk before the compiler reads it.
    source.close();

    QProcess cc;
    // main.c and printarray are given to the compiler as bare names, so it must run in the build
    // folder.
    cc.setWorkingDirectory(build.path());
    // With -Werror any warning in the header counts as a failure, as it would in a project built
    // with strict flags.
    cc.start(compiler, strings({"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-o", "printarray", "main.c"}));
    QVERIFY(cc.waitForFinished(60000));
    QVERIFY2(cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0, cc.readAllStandardError().constData());

    QProcess printArray;
    printArray.start(build.filePath(QStringLiteral("printarray")), QStringList());
    QVERIFY(printArray.waitForFinished(60000));
    // A 2 here means that the header compiled but its sizes disagree.
    QCOMPARE(printArray.exitCode(), 0);
    // toHex() writes two lower-case digits a byte, just as %02x does: the byte 10 is "0a" on both
    // sides.
    QCOMPARE(printArray.readAllStandardOutput(), stream.toHex());
}

void TestPeltactlExport::severalIntoFolder()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Neither firmware nor images exists yet, so export has to make both levels.
    const QString folder = out.filePath(QStringLiteral("firmware/images"));
    // The text file stands second, so that the pictures after it show whether export goes on past
    // a failure.
    const QStringList pictures = {picture(QStringLiteral("plain.png")), picture(QStringLiteral("notes.txt")),
                                  picture(QStringLiteral("photo.jpg")), picture(QStringLiteral("indexed.png"))};
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("export")} + pictures
                                        + strings({"--model", Turned, "--format", "bin", "-o"}) + QStringList{folder});
    QVERIFY(run.finished);
    // One unreadable picture is enough for a failing status, although the other three are written.
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(QLatin1String("cannot read the picture ") + pictures.at(1)), qPrintable(err));
    QVERIFY2(err.endsWith(QLatin1String("peltactl: 3 of 4 pictures exported\n")), qPrintable(err));

    // No file for the broken one, and nothing left half-written.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             strings({"indexed.bin", "photo.bin", "plain.bin"}));
    const ModelInfo panel = modelCatalog.value(QLatin1String(Turned));
    PictureReader reader;
    // Index 1 is the text file, which has no output to compare.
    for (int i : {0, 2, 3}) {
        const QString written = QDir(folder).filePath(QFileInfo(pictures.at(i)).completeBaseName() + QStringLiteral(".bin"));
        // The reference is encoded here with the default options, which the export above uses too
        // as it was given no picture options.
        QCOMPARE(fileBytes(written), ImageEncoder::encode(PictureReader::asDisplayed(reader.read(pictures.at(i))), panel));
    }
}

void TestPeltactlExport::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // @out/ is an empty folder that must stay empty.
    auto row = [](const char *name, std::initializer_list<const char *> arguments, const char *message,
                  int exitCode = 1) { QTest::newRow(name) << strings(arguments) << exitCode << message; };
    row("pbm of a colour panel", {"export", "@dir/plain.png", "--model", "LPM027M128B", "-o", "@out/x.pbm"},
        "pbm holds black and white only, and LPM027M128B is a colour panel");
    row("xbm of a colour panel", {"export", "@dir/plain.png", "--model", "LS013B7DH06", "-o", "@out/x.h", "--format",
                                  "xbm"},
        "xbm holds black and white only, and LS013B7DH06 is a colour panel");
    row("colour panel into a folder as pbm", {"export", "@dir/plain.png", "@dir/photo.jpg", "--model", "LPM013M126A",
                                              "--format", "pbm", "-o", "@out/f"},
        "pbm holds black and white only");
    row("unknown extension", {"export", "@dir/plain.png", "-o", "@out/x.png"}, "cannot tell the format from the name");
    row("no extension", {"export", "@dir/plain.png", "-o", "@out/x"}, "cannot tell the format from the name");
    row("unknown format", {"export", "@dir/plain.png", "-o", "@out/x.bin", "--format", "png"},
        "unknown format \"png\" (bin, c, pbm or xbm)");
    row("standard output without a format", {"export", "@dir/plain.png", "-o", "-"},
        "export to standard output needs --format");
    row("several to standard output", {"export", "@dir/plain.png", "@dir/photo.jpg", "--format", "bin", "-o", "-"},
        "several pictures go into a folder, not to standard output");
    row("folder without a format", {"export", "@dir/plain.png", "@dir/photo.jpg", "-o", "@out/f"},
        "export into a folder needs --format");
    row("name starting with a digit", {"export", "@dir/plain.png", "-o", "@out/x.h", "--name", "2fast"},
        "--name \"2fast\" is not a C identifier");
    row("name with a dash", {"export", "@dir/plain.png", "-o", "@out/x.h", "--name", "a-b"}, "is not a C identifier");
    row("name a keyword", {"export", "@dir/plain.png", "-o", "@out/x.h", "--name", "static"}, "is not a C identifier");
    row("name for several", {"export", "@dir/plain.png", "@dir/photo.jpg", "--format", "c", "-o", "@out/f", "--name",
                             "pics"},
        "--name names the array of one picture");
    // Both would become plain.bin in the folder, and the second would overwrite the first, so the
    // clash is refused before anything is written.
    row("two pictures of one name", {"export", "@dir/plain.png", "@dir/plain.png", "--format", "bin", "-o", "@out/f"},
        "would both be written to plain.bin");
    row("standard input among several", {"export", "@dir/plain.png", "-", "--format", "bin", "-o", "@out/f"},
        "standard input (-) has no name");
    // notes.txt is an existing file, so it cannot serve as the folder for two pictures.
    row("several into a file", {"export", "@dir/plain.png", "@dir/photo.jpg", "--format", "bin", "-o",
                                "@dir/notes.txt"},
        "is not a folder");
    row("unreadable picture", {"export", "@dir/notes.txt", "-o", "@out/x.bin"}, "cannot read the picture");
    // The folder itself must not appear either, since the check in refused() counts folders as
    // well as files.
    row("no picture readable into a folder", {"export", "@dir/notes.txt", "@dir/missing.png", "--format", "xbm", "-o",
                                              "@out/f"},
        "0 of 2 pictures exported");
    row("unknown model", {"export", "@dir/plain.png", "--model", "LS000", "-o", "@out/x.bin"}, "unknown model \"LS000\"");
    row("bad picture option", {"export", "@dir/plain.png", "--brightness", "101", "-o", "@out/x.bin"},
        "brightness 101 is out of range");
    row("no output", {"export", "@dir/plain.png"}, "export needs the file to write");
    row("no picture", {"export", "-o", "@out/x.bin"}, "wrong number of arguments for export");
    row("option of another command", {"export", "@dir/plain.png", "-o", "@out/x.bin", "--slot", "1"},
        "option --slot does not apply to export");
    // Without --model the panel has to come from the kit, so the port is opened. Failing there has
    // the status 2, where the other rows expect 1.
    row("no kit for its model", {"export", "@dir/plain.png", "-o", "@out/x.bin", "-p", "/dev/no-such-kit"},
        "cannot open the port /dev/no-such-kit", 2);
}

void TestPeltactlExport::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Each row gets its own empty folder. The slash is part of what is replaced, so a path such as
    // @out/x.bin lands directly inside it.
    arguments.replaceInStrings(QStringLiteral("@out/"), out.path() + QLatin1Char('/'));
    const PeltactlRun run = runPeltactl(inDir(arguments, m_dir.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QLatin1String("peltactl: ")) && err.contains(message), qPrintable(err));
    // Hidden and system entries are listed too, so that a temporary file left under a dotted name
    // would also be found.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());
}

// Runs with a QCoreApplication and so needs no display; QImage works without one.
QTEST_GUILESS_MAIN(TestPeltactlExport)

#include "tst_peltactlexport.moc"
