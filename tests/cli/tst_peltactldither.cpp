// peltactl's picture options as a process against simulated kits: that each
// reaches the encoder, that the defaults are the window's stream, what is
// refused before anything is sent, and the comparison sheet against preview.

#include "comparisonsheet.h"
#include "encodeoptions.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelstream.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "picturereader.h"
#include "ptyserver.h"
#include "simboard.h"
#include "testpictures.h"

#include <QtTest>

#include <functional>

namespace {

// Starts from the default options and lets the callback change only what a row is about, so the
// expected value follows the defaults for everything else.
EncodeOptions options(const std::function<void(EncodeOptions &)> &set)
{
    // A default-built value stands for a command line without picture options, which is what the
    // rows expecting EncodeOptions() rely on.
    EncodeOptions result;
    set(result);
    return result;
}

using D = EncodeOptions::Dither;

// The tiles of a comparison sheet, in reading order: blocks of the tile size
// whose top row is not the sheet's background, found without knowing the
// layout. Labels are far narrower than a tile.
QList<QImage> tilesOf(const QImage &sheet, QSize tile)
{
    // One known format lets the pixels be read as RGB values. The cut-out tiles keep it, and
    // compare() brings its previews to the same format before comparing.
    const QImage pixels = sheet.convertToFormat(QImage::Format_RGB32);
    // The row above the sheet counts as background, so a tile touching the top edge is still
    // found, and the check on y comes first so that no pixel is read there. The mask drops the
    // alpha byte. x must lie within the sheet.
    auto background = [&pixels](int x, int y) {
        return y < 0 || (pixels.pixel(x, y) & 0xffffff) == (ComparisonSheet::Background & 0xffffff);
    };
    QList<QImage> tiles;
    // The bounds stop where a whole tile no longer fits, so the copy below stays inside the sheet.
    for (int y = 0; y + tile.height() <= pixels.height(); ++y) {
        for (int x = 0; x + tile.width() <= pixels.width(); ++x) {
            // Only the top left corner of a block passes: the pixel is not background, the one
            // above it is, and the one to the left is background or beyond the edge. This keeps
            // the lower rows of a tile from being taken as new tiles.
            if (background(x, y) || !background(x, y - 1) || (x > 0 && !background(x - 1, y)))
                continue;
            // Measures the unbroken stretch of non-background pixels to the right, up to the edge
            // of the sheet.
            int run = 0;
            while (x + run < pixels.width() && !background(x + run, y))
                ++run;
            // The width must match exactly, so strokes of label text are passed over. Two tiles
            // touching side by side would make one longer run and neither would be found.
            if (run == tile.width())
                tiles << pixels.copy(x, y, tile.width(), tile.height());
            // Moves to the background pixel that ended the run. With a tile 8 pixels wide at x =
            // 3, x becomes 11 and the loop goes on at 12, as a background pixel cannot start a
            // tile.
            x += run;
        }
    }
    return tiles;
}

} // namespace

// Lets Qt Test carry the options in a data column for addColumn and QFETCH. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EncodeOptions)

class TestPeltactlDither : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before all tests, while init() and cleanup() run around each data
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void showWithOptions_data();
    void showWithOptions();
    void slideshowWithOptions();
    void previewWithOptions_data();
    void previewWithOptions();
    void refused_data();
    void refused();
    void compare_data();
    void compare();

private:
    // Only builds the path and does not check that the file exists.
    QString picture(const QString &name) const { return m_dir.filePath(name); }
    // The picture of the file as peltactl reads it.
    QImage read(const QString &name) const;

    // Shared by all rows, so output files of the same name can be left from an earlier row. The
    // folder is removed with the test object.
    QTemporaryDir m_dir;
    // Owned here: made in init(), deleted in cleanup() and null in between.
    PtyServer *m_server = nullptr;
};

void TestPeltactlDither::initTestCase()
{
    // Checked first so that a program that was not built fails once, with its path, and not in
    // every row.
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    // The rows name these pictures by file name, so they have to be written before any test runs.
    QVERIFY(!TestPictures::writeKinds(m_dir.path()).isEmpty());
}

void TestPeltactlDither::init()
{
    // A new server for each row keeps the model name and the received bytes of one row out of the
    // next.
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestPeltactlDither::cleanup()
{
    // Also reached after a failed row, because a failing QVERIFY or QCOMPARE only returns from the
    // test function.
    delete m_server;
    m_server = nullptr;
}

QImage TestPeltactlDither::read(const QString &name) const
{
    // Streams are compared byte for byte, so the expected ones must start from the same pixels,
    // taken through the same reader and the same display step.
    PictureReader reader;
    return PictureReader::asDisplayed(reader.read(picture(name)));
}

void TestPeltactlDither::showWithOptions_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("file");
    // The expected options are written out by hand beside the arguments, so an option that is
    // ignored or misread shows up as a different stream.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<EncodeOptions>("expected");

    const char *mono = "LS027B7DH01";
    const char *colour = "LPM027M128B";
    const char *upsideDown = "LS013B7DH05";
    // The data operator of Qt Test turns the plain literals into QString, which is why they fit
    // the model and file columns.
    auto row = [](const char *name, const char *model, const char *file, std::initializer_list<const char *> arguments,
                  const EncodeOptions &expected) {
        QTest::newRow(name) << model << file << strings(arguments) << expected;
    };

    // The window's stream, with the option or without.
    row("no option", mono, "photo.jpg", {}, EncodeOptions());
    row("--dither atkinson", mono, "photo.jpg", {"--dither", "atkinson"}, EncodeOptions());
    row("--dither atkinson, colour", colour, "alpha.png", {"--dither=atkinson"}, EncodeOptions());
    // Each option is given with the value it has by default, so the stream must be the same as
    // with no option at all.
    row("defaults spelt out", upsideDown, "indexed.png",
        {"--rotate", "auto", "--fit", "contain", "--brightness", "0", "--contrast", "0"}, EncodeOptions());

    // Every method, on each kind of panel.
    const char *names[] = {"floyd-steinberg", "jarvis", "stucki", "burkes", "sierra", "ordered", "threshold"};
    // The seven methods other than the default, on three panels each, give 21 rows.
    for (const char *name : names) {
        D dither = D::Atkinson;
        EncodeOptions::ditherFromName(QLatin1String(name), &dither);
        for (const char *model : {mono, colour, upsideDown}) {
            // The row name is put together from both loop values, such as "jarvis on LS027B7DH01",
            // so each row can be run by itself.
            QTest::addRow("%s on %s", name, model) << model << "photo.jpg" << strings({"--dither", name})
                                                  << options([dither](auto &o) { o.dither = dither; });
        }
    }
    row("method in any letter case", mono, "photo.jpg", {"--dither", "Floyd-Steinberg"},
        options([](auto &o) { o.dither = D::FloydSteinberg; }));

    // The other options.
    row("--serpentine", mono, "photo.jpg", {"--dither", "jarvis", "--serpentine"}, options([](auto &o) {
            o.dither = D::Jarvis;
            o.serpentine = true;
        }));
    row("--linear", colour, "photo.jpg", {"--linear"}, options([](auto &o) { o.linear = true; }));
    row("--invert", mono, "mono.png", {"--invert"}, options([](auto &o) { o.invert = true; }));
    // The value is an argument of its own that begins with a dash, and must be taken as the
    // brightness and not as another option.
    row("--brightness", mono, "photo.jpg", {"--brightness", "-30"}, options([](auto &o) { o.brightness = -30; }));
    // The joined form with an equals sign has to work as well as the separate one.
    row("--contrast", colour, "plain.png", {"--contrast=45"}, options([](auto &o) { o.contrast = 45; }));
    row("--rotate 90", mono, "photo.jpg", {"--rotate", "90"},
        options([](auto &o) { o.rotation = EncodeOptions::Rotation::Quarter; }));
    // Turning by 0 is a choice of its own and not the same as auto, which is the default.
    row("--rotate 0, upside down", upsideDown, "indexed.png", {"--rotate", "0"},
        options([](auto &o) { o.rotation = EncodeOptions::Rotation::None; }));
    row("--fit cover", mono, "indexed.png", {"--fit", "cover"},
        options([](auto &o) { o.fit = EncodeOptions::Fit::Cover; }));
    row("--fit stretch", colour, "photo.jpg", {"--fit", "stretch"},
        options([](auto &o) { o.fit = EncodeOptions::Fit::Stretch; }));
    // Every option differs from its default here, so one that is dropped when combined with others
    // changes the stream.
    row("all at once", upsideDown, "alpha.png",
        {"--dither", "sierra", "--serpentine", "--linear", "--invert", "--brightness", "12", "--contrast", "-20",
         "--rotate", "270", "--fit", "cover"},
        options([](auto &o) {
            o.dither = D::Sierra;
            o.serpentine = o.linear = o.invert = true;
            o.brightness = 12;
            o.contrast = -20;
            o.rotation = EncodeOptions::Rotation::ThreeQuarters;
            o.fit = EncodeOptions::Fit::Cover;
        }));
}

void TestPeltactlDither::showWithOptions()
{
    QFETCH(QString, model);
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QFETCH(EncodeOptions, expected);

    SimBoard *board = m_server->board();
    // No argument names the model, so the program learns it by asking the board. The name has to
    // be set before the run.
    QVERIFY(board->setModelName(model));
    // From here on the board holds only what this run sends.
    board->clearReceived();
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("show"), picture(file), QStringLiteral("-p"),
                                                    m_server->portName()}
                                        + arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A successful run must be silent, so even a warning fails the row.
    QCOMPARE(run.err, QByteArray());
    const ModelInfo panel = modelCatalog.value(model);
    const QByteArray stream = ImageEncoder::encode(read(file), panel, expected);
    // For default options the encoder called without any must give the same bytes, which ties the
    // command line to the window's stream.
    if (expected.isDefault())
        QCOMPARE(stream, ImageEncoder::encode(read(file), panel));
    // The whole exchange is compared: the model query, the two commands before the picture, then
    // the stream, with nothing extra.
    QVERIFY(boardReceivedOnly(m_server->board(), Esc + "?M" + Esc + "c" + Esc + "D" + stream));
}

void TestPeltactlDither::slideshowWithOptions()
{
    SimBoard *board = m_server->board();
    QVERIFY(board->setModelName(QStringLiteral("LPM027M128B")));
    board->clearReceived();
    const PeltactlRun run = runPeltactl({QStringLiteral("slideshow"), picture(QStringLiteral("plain.png")),
                                         picture(QStringLiteral("photo.jpg")), QStringLiteral("--dither"),
                                         QStringLiteral("ordered"), QStringLiteral("--invert"), QStringLiteral("-p"),
                                         m_server->portName()});
    QCOMPARE(run.exitCode, 0);
    const ModelInfo panel = modelCatalog.value(QStringLiteral("LPM027M128B"));
    const EncodeOptions expected = options([](auto &o) {
        o.dither = D::Ordered;
        o.invert = true;
    });
    // The model is asked for once, ahead of all pictures, and not again for each.
    QByteArray bytes = Esc + "?M";
    int slot = 0;
    for (const char *file : {"plain.png", "photo.jpg"}) {
        bytes += Esc + "c" + Esc + "D" + ImageEncoder::encode(read(QLatin1String(file)), panel, expected);
        // Each picture is stored right after it is sent, the first with "W0," and the second with
        // "W1,". The show is then started with "!N2,", 2 being the number of pictures.
        bytes += Esc + "W" + QByteArray::number(slot++) + ",";
    }
    QVERIFY(boardReceivedOnly(m_server->board(), bytes + Esc + "!N2,"));
}

void TestPeltactlDither::previewWithOptions_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<EncodeOptions>("expected");

    QTest::newRow("stucki, colour") << "LPM027M128B" << strings({"--dither", "stucki"})
                                    << options([](auto &o) { o.dither = D::Stucki; });
    QTest::newRow("upright on a panel mounted upside down")
            << "LS013B7DH05" << strings({"--rotate", "0", "--dither", "threshold"})
            << options([](auto &o) {
                   o.dither = D::Threshold;
                   o.rotation = EncodeOptions::Rotation::None;
               });
    QTest::newRow("cover, portrait panel") << "LS032B7DD02" << strings({"--fit", "cover", "--linear"})
                                           << options([](auto &o) {
                                                  o.fit = EncodeOptions::Fit::Cover;
                                                  o.linear = true;
                                              });
}

void TestPeltactlDither::previewWithOptions()
{
    QFETCH(QString, model);
    QFETCH(QStringList, arguments);
    QFETCH(EncodeOptions, expected);

    const QString out = m_dir.filePath(QStringLiteral("preview.png"));
    // Without this a run that writes nothing could pass on the picture of an earlier row.
    QFile::remove(out);
    // The model comes from the command line, and no port is given.
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("preview"), picture(QStringLiteral("photo.jpg")),
                                                    QStringLiteral("--model"), model, QStringLiteral("-o"), out}
                                        + arguments);
    QCOMPARE(run.exitCode, 0);
    const ModelInfo panel = modelCatalog.value(model);
    // The expected picture is encoded, decoded again and turned the way a viewer sees it, so the
    // preview has to match what the panel would show from the real stream.
    const QImage seen = PanelStream::asSeen(
            PanelStream::decode(ImageEncoder::encode(read(QStringLiteral("photo.jpg")), panel, expected), panel),
            panel);
    // QImage comparison takes the format into account, so the loaded file is converted first.
    QCOMPARE(QImage(out).convertToFormat(QImage::Format_RGB888), seen);
}

void TestPeltactlDither::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The message is only a part of the expected error line; refused() looks for it anywhere in
    // that line.
    auto row = [](const char *name, std::initializer_list<const char *> arguments, const char *message) {
        QTest::newRow(name) << strings(arguments) << message;
    };
    // The beginning of a valid name is not enough: "floyd" is not taken for floyd-steinberg.
    row("unknown method", {"show", "@dir/photo.jpg", "--dither", "floyd"},
        "unknown dithering method \"floyd\" (atkinson, floyd-steinberg, jarvis, stucki, burkes, sierra, ordered, "
        "threshold)");
    // One past the limit, as is -101 in the next row, so a bound that is off by one is noticed.
    row("brightness too high", {"show", "@dir/photo.jpg", "--brightness", "101"},
        "brightness 101 is out of range (-100 to 100)");
    row("brightness too low", {"slideshow", "@dir/photo.jpg", "--brightness", "-101"},
        "brightness -101 is out of range (-100 to 100)");
    row("brightness not a whole number", {"show", "@dir/photo.jpg", "--brightness", "2.5"},
        "brightness \"2.5\" is not a whole number (-100 to 100)");
    row("contrast too high", {"stream", "@dir/photo.jpg", "--contrast=1000"},
        "contrast 1000 is out of range (-100 to 100)");
    row("unknown rotation", {"show", "@dir/photo.jpg", "--rotate", "45"},
        "unknown rotation \"45\" (auto, 0, 90, 180, 270)");
    row("unknown fit", {"show", "@dir/photo.jpg", "--fit", "fill"}, "unknown fit \"fill\" (contain, cover, stretch)");
    row("frame rate 0", {"stream", "@dir/photo.jpg", "--fps", "0"},
        "frame rate 0 is out of range (0.1 to 120 pictures a second)");
    row("frame rate too high", {"stream", "--fps", "121"},
        "frame rate 121 is out of range (0.1 to 120 pictures a second)");
    row("frame rate not a number", {"stream", "--fps", "fast"},
        "frame rate \"fast\" is not a number of pictures a second (0.1 to 120)");
    // The text stops after the colon because the reason that follows is not checked.
    row("stream of a missing file", {"stream", "@dir/missing.bin"}, "cannot read @dir/missing.bin: ");
    row("watching standard input", {"show", "-", "--watch"}, "--watch needs a picture file, not standard input");
    row("dithering method for compare", {"compare", "@dir/photo.jpg", "-o", "@dir/sheet.png", "--dither", "jarvis"},
        "option --dither does not apply to compare");
    row("watch for preview", {"preview", "@dir/photo.jpg", "-o", "@dir/p.png", "--watch"},
        "option --watch does not apply to preview");
    // 10 is a valid rate, so the refusal must come from the command and not from the value.
    row("frame rate for show", {"show", "@dir/photo.jpg", "--fps", "10"}, "option --fps does not apply to show");
    row("picture option for clear", {"clear", "--invert"}, "option --invert does not apply to clear");
    row("compare without output file", {"compare", "@dir/photo.jpg"}, "compare needs the file to write");
    // Neither source exists, yet the complaint is about the number of arguments, so that must be
    // checked before a file is opened.
    row("stream of two sources", {"stream", "a", "b"}, "wrong number of arguments for stream");
}

void TestPeltactlDither::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    m_server->board()->clearReceived();
    // Both the arguments and the message can hold @dir, so both are passed through inDir() with
    // the same folder.
    arguments = inDir(arguments, m_dir.path());
    message = inDir(message, m_dir.path());
    // Every refused command gets a working port, so silence on the board means that the program
    // chose not to send.
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("-p"), m_server->portName()} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromLocal8Bit(run.err);
    // Exactly one newline means one line of error, without a usage text after it.
    QVERIFY2(err.startsWith(QLatin1String("peltactl: ")) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    // Keeps the event loop running for 100 ms, so bytes still on their way can arrive before the
    // board is checked for having none.
    QTest::qWait(100);
    QCOMPARE(m_server->board()->received(), QByteArray());
}

void TestPeltactlDither::compare_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("file");
    // The same arguments go to compare and to each preview, so they cannot hold --dither: compare
    // refuses it and the preview runs set their own.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("monochrome") << "LS027B7DH01" << "photo.jpg" << QStringList();
    QTest::newRow("colour") << "LPM027M128B" << "alpha.png" << QStringList();
    QTest::newRow("upside down, with options") << "LS013B7DH05" << "indexed.png"
                                               << strings({"--serpentine", "--invert", "--rotate", "90"});
    QTest::newRow("portrait panel") << "LS032B7DD02" << "photo.jpg" << strings({"--linear"});
}

void TestPeltactlDither::compare()
{
    QFETCH(QString, model);
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);

    const QString sheetFile = m_dir.filePath(QStringLiteral("sheet.png"));
    QFile::remove(sheetFile);
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("compare"), picture(file), QStringLiteral("-o"),
                                                    sheetFile, QStringLiteral("--model"), model}
                                        + arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QImage sheet(sheetFile);
    QVERIFY(!sheet.isNull());

    const ModelInfo panel = modelCatalog.value(model);
    // The sheet shows panels at twice their size, so tiles are looked for at exactly that size.
    const QSize zoomed(panel.width * 2, panel.height * 2);
    const QList<QImage> tiles = tilesOf(sheet, zoomed);
    const QStringList methods = EncodeOptions::ditherNames();
    // Has to hold before the loop, which uses the same index for tiles and methods. The tiles must
    // also be in the order of ditherNames().
    QCOMPARE(tiles.size(), methods.size());
    for (int i = 0; i < methods.size(); ++i) {
        const QString out = m_dir.filePath(QStringLiteral("preview-%1.png").arg(methods.at(i)));
        const PeltactlRun preview = runPeltactl(QStringList{QStringLiteral("preview"), picture(file),
                                                            QStringLiteral("-o"), out, QStringLiteral("--model"),
                                                            model, QStringLiteral("--dither"), methods.at(i)}
                                                + arguments);
        QCOMPARE(preview.exitCode, 0);
        // Default scaling does not smooth, so each pixel becomes a sharp 2 by 2 block: pixel (3,
        // 1) of the preview fills (6, 2) to (7, 3). The format is the one tilesOf() returns.
        const QImage crisp = QImage(out).convertToFormat(QImage::Format_RGB32).scaled(zoomed);
        QVERIFY2(tiles.at(i) == crisp, qPrintable(methods.at(i)));
    }
}

// Runs with a core application only, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestPeltactlDither)

#include "tst_peltactldither.moc"
