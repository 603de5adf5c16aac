// The real peltactl program against simulated kits: the bytes each command
// sends, what it refuses before sending anything more, its exit codes, its
// help, its JSON, the board's restart, and its preview against the simulated
// panel's screen.

#include "modelinfo.h"
#include "panelstream.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "peltaversion.h"
#include "ptyserver.h"
#include "rawkit.h"
#include "simboard.h"
#include "tavikprotocol.h"
#include "testpictures.h"

#include <QtTest>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Tests that expect to find no kit skip themselves when this is true, since real hardware on the
// machine would change their result.
bool kitsAttached()
{
    return !TavikProtocol::availableDevkits().isEmpty();
}

} // namespace

// QTest calls init() and cleanup() around each test function and each row of its table, so a
// board's model, record and restarts do not carry over. The folder m_dir, in contrast, serves the
// whole run: its pictures are made once, and what the tests write stays there, which is why some
// of them remove an old file first. A typical test sets up the board, runs the program to its end
// with runPeltactl(), and then compares exit code, both output streams and the bytes that arrived.
class TestPeltactl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpAndVersion_data();
    void helpAndVersion();
    void commandHelp_data();
    void commandHelp();
    void commandHelpSpeaksOfItsCommand_data();
    void commandHelpSpeaksOfItsCommand();
    void commandBytes_data();
    void commandBytes();
    void refused_data();
    void refused();
    void kitProblems_data();
    void kitProblems();
    void kitPulledDuringSlideshow();
    void progressOnlyOnTerminal_data();
    void progressOnlyOnTerminal();
    void restoreAsksOnTerminal_data();
    void restoreAsksOnTerminal();
    void restart_data();
    void restart();
    void listWithoutKits_data();
    void listWithoutKits();
    void json_data();
    void json();
    void infoLines();
    void preview_data();
    void preview();
    void previewFormats_data();
    void previewFormats();
    void previewOfTurnedPanelIsUpright();
    void previewInView_data();
    void previewInView();
    void previewAsSimulatorShowsIt();

private:
    QString picture(const QString &name) const { return m_dir.filePath(name); }
    // Replaces "@port" and "@dir/" in the arguments.
    QStringList expand(const QStringList &arguments, const QString &port) const;

    // Shared by the whole run; QTemporaryDir removes it with its contents when the test object
    // goes.
    QTemporaryDir m_dir;
    // Owned here: made in init(), deleted in cleanup(), null between two rows.
    PtyServer *m_server = nullptr;
};

// QTest runs no test function when initTestCase() fails, so a missing program or an unwritable
// folder is reported once instead of in each test. "folder" is the directory that some rows name
// where a picture or a port belongs.
void TestPeltactl::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTestFiles(m_dir.path()));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
}

// If the server does not start, QTest leaves out the test function for this row, so the tests can
// use m_server without checking it.
void TestPeltactl::init()
{
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

// QTest calls this after a failed test as well, so a server never outlives its row.
void TestPeltactl::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

// Works on a copy, so the caller's list stays as it was. With the folder /tmp/x, "@dir/p.png"
// becomes "/tmp/x/p.png". Callers whose arguments hold no "@port" pass an empty port.
QStringList TestPeltactl::expand(const QStringList &arguments, const QString &port) const
{
    QStringList result = arguments;
    result.replaceInStrings(QStringLiteral("@port"), port);
    return inDir(result, m_dir.path());
}

// Two kinds of row share the expected column: many fragments that the help must contain somewhere,
// or one text that is the complete output. helpAndVersion() tells them apart by the size of the
// list.
void TestPeltactl::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    // The leading blanks, and the blank behind many of the entries, tie a command to its place in
    // the list: "  reset " is not found in a sentence that only mentions a word beginning with
    // reset.
    const QStringList help = {
        QStringLiteral("Usage: peltactl [options] COMMAND [arguments]"),
        QStringLiteral("  list "),
        QStringLiteral("  models "),
        QStringLiteral("  info "),
        QStringLiteral("  model [NAME] "),
        QStringLiteral("  show IMAGE [--slot N] "),
        QStringLiteral("  fill COLOR "),
        QStringLiteral("  clear "),
        QStringLiteral("  store N "),
        QStringLiteral("  recall N "),
        QStringLiteral("  slides COUNT [--delay SECONDS]"),
        QStringLiteral("  slideshow IMAGE... [--delay SECONDS]"),
        QStringLiteral("  led on|off|MA [--default] "),
        QStringLiteral("  restore [--yes] "),
        QStringLiteral("  reset "),
        QStringLiteral("  preview IMAGE -o OUT.png [--model NAME]"),
        QStringLiteral("  compare IMAGE -o SHEET.png [--model NAME]"),
        QStringLiteral("  export IMAGE... -o OUT [--model NAME]"),
        QStringLiteral("  stream [FILE|-] [--fps N]"),
        QStringLiteral("  help [COMMAND] "),
        QStringLiteral("-p, --port PORT"),
        QStringLiteral("--json"),
        QStringLiteral("-q, --quiet"),
        QStringLiteral("--timeout SECONDS"),
        QStringLiteral("-h, --help"),
        QStringLiteral("-v, --version"),
        QStringLiteral("--slot N"),
        QStringLiteral("--delay SECONDS"),
        QStringLiteral("--default"),
        QStringLiteral("--yes"),
        QStringLiteral("-o, --output FILE"),
        QStringLiteral("--model NAME"),
        QStringLiteral("--format F"),
        QStringLiteral("--name NAME"),
        QStringLiteral("--watch"),
        QStringLiteral("--start"),
        QStringLiteral("--fps N"),
        QStringLiteral("--dither NAME"),
        QStringLiteral("--serpentine"),
        QStringLiteral("--linear"),
        QStringLiteral("--invert"),
        QStringLiteral("--brightness N"),
        QStringLiteral("--contrast N"),
        QStringLiteral("--rotate ANGLE"),
        QStringLiteral("--fit MODE"),
        QStringLiteral("PELTA_PORT"),
        QStringLiteral("Exit status:"),
    };
    // PELTA_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time. The test thus expects the version it was built with.
    const QStringList version = {QStringLiteral("peltactl " PELTA_VERSION "\n")};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << help;
    QTest::newRow("help command alone") << QStringList{QStringLiteral("help")} << help;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
}

void TestPeltactl::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromLocal8Bit(run.out);
    for (const QString &text : expected)
        QVERIFY2(out.contains(text), qPrintable(text));
    // A single expected text is the whole output, so anything printed beside the version fails.
    if (expected.size() == 1)
        QCOMPARE(out, expected.first());
}

void TestPeltactl::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QStringList>("options"); // every option the help lists, in order

    // The options that the picture commands have in common, in the order in which the help prints
    // them. Each row puts the command's own options in front; --dither stands apart because
    // compare does not take it.
    const QStringList picture = strings({"--serpentine", "--linear", "--invert", "--brightness", "--contrast",
                                         "--rotate", "--fit"});
    QTest::newRow("help COMMAND") << strings({"help", "show"}) << "show IMAGE [--slot N] [--watch]"
                                  << strings({"--slot", "--watch", "--dither"}) + picture;
    QTest::newRow("COMMAND --help") << strings({"show", "--help"}) << "show IMAGE [--slot N] [--watch]"
                                    << strings({"--slot", "--watch", "--dither"}) + picture;
    // The port is only a name here: the help has to come out with exit code 0 whether or not such
    // a port could be opened.
    QTest::newRow("-h before the command, with other options")
            << strings({"-h", "-p", "kit", "slideshow"}) << "slideshow IMAGE... [--delay SECONDS] [--start]"
            << strings({"--delay", "--start", "--dither"}) + picture;
    QTest::newRow("compare, without --dither") << strings({"help", "compare"})
                                               << "compare IMAGE -o SHEET.png [--model NAME]"
                                               << strings({"--output", "--model"}) + picture;
    QTest::newRow("command without options") << strings({"reset", "--help"}) << "reset" << QStringList();
    QTest::newRow("help of help") << strings({"help", "help"}) << "help [COMMAND]" << QStringList();
}

void TestPeltactl::commandHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(QStringList, options);

    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromLocal8Bit(run.out);
    // The usage line and an empty line must open the output, so for reset it begins with "Usage:
    // peltactl [options] reset" and two line feeds.
    QVERIFY2(out.startsWith(QStringLiteral("Usage: peltactl [options] %1\n\n").arg(usage)), qPrintable(out));
    // No list of the commands, and the options that apply, of no other command.
    QVERIFY2(!out.contains(QLatin1String("Commands:")) && !out.contains(QLatin1String("Exit status:")),
             qPrintable(out));
    QStringList listed;
    // Takes the long name from an option's line in either form: "  -o, --output FILE" has a short
    // name, "      --slot N" has four blanks in its place. The capture ends before the value, so
    // --output and --slot are collected. Lines of running text do not match.
    const QRegularExpression entry(QStringLiteral("^  (?:-[a-z], |    )(--[a-z-]+)"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            listed << match.captured(1);
    }
    // Compares order and completeness at once: an option too many, one missing or two swapped fail
    // the row.
    QCOMPARE(listed, options);
}

// Each command's help describes its options as they apply to it, not as
// they apply to another command.
void TestPeltactl::commandHelpSpeaksOfItsCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("about"); // what its -o is said to write, if it takes it

    const QStringList commands = strings({"list", "models", "info", "model", "show", "fill", "clear", "store", "recall",
                                          "slides", "slideshow", "led", "restore", "reset", "preview", "compare",
                                          "export", "stream", "help"});
    // A command that is not in this hash gets an empty text from value() below, which tells the
    // test to leave out the check of -o.
    const QHash<QString, QString> output = {{QStringLiteral("preview"), QStringLiteral("the picture to write")},
                                            {QStringLiteral("compare"), QStringLiteral("the sheet to write")},
                                            {QStringLiteral("export"), QStringLiteral("the file to write")}};
    for (const QString &command : commands)
        QTest::newRow(qPrintable(command)) << command << output.value(command);
}

void TestPeltactl::commandHelpSpeaksOfItsCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, about);

    const PeltactlRun run = runPeltactl({QStringLiteral("help"), command});
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromLocal8Bit(run.out);
    // Without an "Options:" heading indexOf() gives -1 and mid() returns the whole text, so the
    // checks below then cover all of the help.
    const QString options = out.mid(out.indexOf(QLatin1String("\nOptions:\n")));
    QVERIFY2(!out.contains(QLatin1String("Not for compare")), qPrintable(out));
    // The page is about a single command, so its option texts may not carry a prefix that says
    // which command they are for.
    for (const char *other : {"preview and compare:", "preview or export", "export:", "preview:", "compare:"})
        QVERIFY2(!options.contains(QLatin1String(other)), qPrintable(out));
    // The run of blanks is part of the check: it pins the column in which the description starts.
    if (!about.isEmpty())
        QVERIFY2(out.contains(QStringLiteral("-o, --output FILE           ") + about), qPrintable(out));
    // What it prints with --json, if anything.
    QCOMPARE(out.contains(QLatin1String("With --json:")), command != QLatin1String("help"));
}

// Each row gives the exact bytes that the board must get, with the model query in front where the
// program needs the panel to check a range or a colour. Counting differs on the two sides: the
// command line numbers slots from 1 and the board from 0, so "store 170" is sent as W169 and
// "recall 3" as L2.
void TestPeltactl::commandBytes_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("portGiven"); // "option", "environment", "relative path", "name here"
    QTest::addColumn<QString>("note"); // on standard error

    const char *mono = "LS027B7DH01";
    const char *colour = "LPM027M128B";
    // Rows built here expect nothing on standard error; noted() is for those that expect a note,
    // and it fixes the model and the way the port is given.
    auto row = [](const char *name, const char *model, std::initializer_list<const char *> arguments,
                  const QByteArray &expected, const char *portGiven = "option") {
        QTest::newRow(name) << model << strings(arguments) << expected << portGiven << QString();
    };
    // A delay between two of the board's steps: what was stored is said.
    auto noted = [](const char *name, std::initializer_list<const char *> arguments, const QByteArray &expected,
                    const char *note) {
        QTest::newRow(name) << "LS027B7DH01" << strings(arguments) << expected << "option" << note;
    };

    row("clear", mono, {"clear"}, cmd("c"));
    // A colour asks for the panel first, to say what a monochrome one shows.
    row("fill by name", colour, {"fill", "Red"}, cmd("?M") + cmd("F1,"));
    row("fill in any letter case", colour, {"fill", "yELLOW"}, cmd("?M") + cmd("F3,"));
    row("fill by code", colour, {"fill", "6"}, cmd("?M") + cmd("F6,"));
    // Codes 0 and 7, black and white, go out without the model query: there is nothing to say
    // about them on a monochrome panel.
    row("fill black on monochrome", mono, {"fill", "black"}, cmd("F0,"));
    row("fill white", colour, {"fill", "WHITE"}, cmd("F7,"));
    QTest::newRow("fill red on monochrome") << mono << strings({"fill", "red"}) << cmd("?M") + cmd("F1,") << "option"
                                            << "peltactl: LS027B7DH01 is monochrome: red shows as white\n";
    row("led on", mono, {"led", "on"}, QByteArray("\x0e"));
    row("led off", mono, {"led", "OFF"}, QByteArray("\x0f"));
    // The current goes out in thousandths of a milliampere, so 12.5 becomes 12500. With --default
    // a second command follows that carries the same number.
    row("led current", mono, {"led", "12.5"}, cmd("B12500,"));
    row("led current as default", mono, {"led", "12.5", "--default"}, cmd("B12500,") + cmd("!C12500,"));
    row("led lowest current", mono, {"led", "1"}, cmd("B1000,"));
    row("led highest current", mono, {"led", "25.0", "--default"}, cmd("B25000,") + cmd("!C25000,"));
    // Exponents are read too: 0.1e1 is 1, sent as 1000, the lowest current allowed.
    row("led current in tenths", mono, {"led", "0.1e1"}, cmd("B1000,"));
    row("store first slot", mono, {"store", "1"}, cmd("?M") + cmd("W0,"));
    row("store last slot", mono, {"store", "170"}, cmd("?M") + cmd("W169,"));
    row("recall", mono, {"recall", "3"}, cmd("?M") + cmd("L2,"));
    row("recall last slot of colour panel", colour, {"recall", "56"}, cmd("?M") + cmd("L55,"));
    row("slides", mono, {"slides", "5"}, cmd("?M") + cmd("!N5,"));
    // The delay is sent in steps of 0.02 s: 5.1 s is 255 of them, 0.02 s is 1, and the 3 s of the
    // row with --delay=3 are 150. The option may stand before the command, but the board still
    // gets the count first and the delay second.
    row("slides with delay", mono, {"slides", "169", "--delay", "5.1"}, cmd("?M") + cmd("!N169,") + cmd("!D255,"));
    row("slides with shortest delay", colour, {"slides", "55", "--delay", "0.02"},
        cmd("?M") + cmd("!N55,") + cmd("!D1,"));
    row("slides with delay before", mono, {"--delay=3", "slides", "1"}, cmd("?M") + cmd("!N1,") + cmd("!D150,"));
    // 0.03 s is 1.5 steps and goes up to 2, which is 0.04 s; 1.009 s in the next row is 50.45
    // steps and goes down to 50, which is 1.00 s. The note names both the value given and the
    // value stored.
    noted("slides with delay rounded to ticks", {"slides", "2", "--delay", "0.03"},
          cmd("?M") + cmd("!N2,") + cmd("!D2,"),
          "peltactl: delay 0.03 s is stored as 0.04 s: the board keeps it in steps of 0.02 s\n");
    noted("slides with delay rounded down", {"slides", "2", "--delay", "1.009"},
          cmd("?M") + cmd("!N2,") + cmd("!D50,"),
          "peltactl: delay 1.009 s is stored as 1.00 s: the board keeps it in steps of 0.02 s\n");
    // Whole steps must not bring a note, although 0.1 and 2.34 have no exact binary form: 0.1 /
    // 0.02 is 5 steps and 2.340 / 0.02 is 117. An exact comparison of floating-point values could
    // see a difference here where there is none.
    row("slides with delay of whole steps", mono, {"slides", "2", "--delay", "0.1"}, cmd("?M") + cmd("!N2,") + cmd("!D5,"));
    row("slides with delay of whole steps, written long", mono, {"slides", "2", "--delay", "2.340"},
        cmd("?M") + cmd("!N2,") + cmd("!D117,"));
    row("reset", mono, {"reset"}, cmd("b"));
    row("model query", mono, {"model"}, cmd("?M"));
    // The name is sent as a number, and the query behind it asks the board which model it now has.
    row("model set", mono, {"model", "LPM027M128B"}, cmd("!M9,") + cmd("?M"));
    row("info", mono, {"info"}, cmd("?V") + cmd("?M") + cmd("?C") + cmd("?D") + cmd("?N"));
    // list and models send nothing to the board, even though its port is given.
    row("list", mono, {"list"}, QByteArray());
    row("models", mono, {"models"}, QByteArray());
    // With --model the preview sends nothing, though a port is given; the row below leaves the
    // model out, and there the kit is asked for it.
    row("preview for a named model", mono, {"preview", "@dir/plain.png", "--model", "LS013B7DH05", "-o", "@dir/p.png"},
        QByteArray());
    row("preview for the kit's model", mono, {"preview", "@dir/plain.png", "-o", "@dir/p.png"}, cmd("?M"));

    row("port from PELTA_PORT", mono, {"clear"}, cmd("c"), "environment");
    row("port as a relative path", mono, {"recall", "1"}, cmd("?M") + cmd("L0,"), "relative path");
    row("port as a name in the current folder", mono, {"recall", "1"}, cmd("?M") + cmd("L0,"), "name here");
    row("option wins over PELTA_PORT", mono, {"clear"}, cmd("c"), "option and environment");
}

void TestPeltactl::commandBytes()
{
    QFETCH(QString, model);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QFETCH(QString, portGiven);
    QFETCH(QString, note);

    SimBoard *board = m_server->board();
    QVERIFY(board->setModelName(model));
    // Emptied after the model is set, so the comparison at the end covers the program's bytes and
    // nothing from the setup.
    board->clearReceived();

    PeltactlOptions options;
    QStringList given = expand(arguments, m_server->portName());
    if (portGiven == QLatin1String("option")) {
        given = QStringList{QStringLiteral("-p"), m_server->portName()} + given;
    } else if (portGiven == QLatin1String("environment")) {
        options.environment.insert(QStringLiteral("PELTA_PORT"), m_server->portName());
    } else if (portGiven == QLatin1String("option and environment")) {
        // The environment names a port that cannot be opened, so the row passes only if --port is
        // the one used.
        options.environment.insert(QStringLiteral("PELTA_PORT"), QStringLiteral("/dev/no-such-kit"));
        given = QStringList{QStringLiteral("--port"), m_server->portName()} + given;
    } else {
        // A link to the kit, named by a path relative to the current folder.
        const bool here = portGiven == QLatin1String("name here");
        // A bare name and a path with a slash are two cases: "kit" alone could be taken for the
        // name of a device instead of a file in the current folder.
        const QString name = here ? QStringLiteral("kit") : QStringLiteral("links/kit");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("links")));
        const QString link = m_dir.filePath(name);
        // QFile::link() does not replace an existing file, so a link left under this name has to
        // go first; the folder outlives the server that a link points to.
        QFile::remove(link);
        QVERIFY(QFile::link(m_server->portName(), link));
        options.workingDirectory = m_dir.path();
        given = QStringList{QStringLiteral("-p"), name} + given;
    }

    const PeltactlRun run = runPeltactl(given, options);
    QVERIFY(run.finished);
    // On failure the program's own message is shown, which tells more than the exit code would.
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Not a terminal: no progress, and nothing else to say but a note.
    QCOMPARE(QString::fromLocal8Bit(run.err), note);
    QVERIFY(boardReceivedOnly(m_server->board(), expected));
}

// The expected column separates two groups. A row with modelQuery lets the program ask the board
// for its panel and demands that it stops there; a row with nothing must fail before a single byte
// is sent. The messages are fragments that may stand anywhere in the line.
void TestPeltactl::refused_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("message");

    const char *mono = "LS027B7DH01";
    const char *colour = "LPM027M128B";
    const QByteArray nothing;
    const QByteArray modelQuery = cmd("?M");
    auto row = [](const char *name, const char *model, const QStringList &arguments, const QByteArray &expected,
                  const char *message) { QTest::newRow(name) << model << arguments << expected << message; };

    // Ranges that need the panel: checked after the model answer.
    row("slot 0", mono, strings({"store", "0"}), modelQuery, "slot 0 is out of range (1 to 170 for LS027B7DH01)");
    // 171 is one past the last of 170 slots. The colour panel in the next row has 56, so there 57
    // is the first to be refused: the limit has to follow the model that the board reports.
    row("slot past the last", mono, strings({"store", "171"}), modelQuery,
        "slot 171 is out of range (1 to 170 for LS027B7DH01)");
    row("recall past the colour panel's slots", colour, strings({"recall", "57"}), modelQuery,
        "slot 57 is out of range (1 to 56 for LPM027M128B)");
    // -1 has to be read as a number and not as an option, or the message would speak of an unknown
    // option.
    row("negative slot", mono, strings({"recall", "-1"}), modelQuery, "slot -1 is out of range (1 to 170 for LS027B7DH01)");
    row("show into a slot past the last", mono, strings({"show", "@dir/plain.png", "--slot", "171"}), modelQuery,
        "slot 171 is out of range (1 to 170 for LS027B7DH01)");
    // The slide count ends one short of the slots: 169 of 170 here, and 55 of 56 on the colour
    // panel.
    row("slide count 0", mono, strings({"slides", "0"}), modelQuery,
        "slide count 0 is out of range (1 to 169 for LS027B7DH01)");
    row("slide count of every slot", mono, strings({"slides", "170", "--delay", "1"}), modelQuery,
        "slide count 170 is out of range (1 to 169 for LS027B7DH01)");
    row("slide count on colour panel", colour, strings({"slides", "56"}), modelQuery,
        "slide count 56 is out of range (1 to 55 for LPM027M128B)");
    // 56 pictures are one more than the 55 slides of the colour panel. The count has to be checked
    // once the model is known and before the first upload, which is why the query alone arrives.
    QStringList tooMany = {QStringLiteral("slideshow")};
    for (int i = 0; i < 56; ++i)
        tooMany << QStringLiteral("@dir/mono.png");
    row("slideshow of more pictures than slides", colour, tooMany, modelQuery,
        "slide count 56 is out of range (1 to 55 for LPM027M128B)");
    // --yes answers the question in advance, so the refusal can only come from the model, which is
    // known after the query.
    row("restore of a panel without factory pictures", "LS013B7DH06", strings({"restore", "--yes"}),
        modelQuery, "LS013B7DH06 has no factory pictures");

    // Everything else: checked before the port is opened.
    row("slot not a number", mono, strings({"store", "first"}), nothing, "slot \"first\" is not a whole number");
    // 0.01 s is less than one step of 0.02 s, and 5.11 s in the next row is more than 255 steps,
    // or 5.10 s.
    row("delay too short", mono, strings({"slides", "5", "--delay", "0.01"}), nothing,
        "delay 0.01 s is out of range (0.02 to 5.10 s)");
    row("delay too long", mono, strings({"slides", "5", "--delay", "5.11"}), nothing,
        "delay 5.11 s is out of range (0.02 to 5.10 s)");
    row("slideshow delay 0", mono, strings({"slideshow", "@dir/plain.png", "--delay", "0"}), nothing,
        "delay 0 s is out of range (0.02 to 5.10 s)");
    row("delay not a number", mono, strings({"slides", "5", "--delay", "soon"}), nothing, "delay \"soon\" is not a number");
    row("current too low", mono, strings({"led", "0.9"}), nothing, "current 0.9 mA is out of range (1.0 to 25.0 mA)");
    row("current too high", mono, strings({"led", "25.1", "--default"}), nothing,
        "current 25.1 mA is out of range (1.0 to 25.0 mA)");
    row("negative current", mono, strings({"led", "-3"}), nothing, "current -3 mA is out of range (1.0 to 25.0 mA)");
    row("current not a number", mono, strings({"led", "bright"}), nothing, "current \"bright\" is not a number");
    row("unknown colour", colour, strings({"fill", "purple"}), nothing, "unknown colour \"purple\" (Black, Red, Green");
    row("colour code past 7", colour, strings({"fill", "8"}), nothing, "colour code 8 is out of range (0 to 7)");
    row("unknown model", mono, strings({"model", "LS000"}), nothing, "unknown model \"LS000\" (");
    // Letter case counts in a model's name, but a near match is offered as a suggestion, here and
    // in the next row for a name with one letter missing.
    row("model in other letter case", mono, strings({"model", "ls027b7dh01"}), nothing,
        "unknown model \"ls027b7dh01\" (did you mean LS027B7DH01?)");
    row("model a letter away", mono, strings({"model", "LS027B7DH1"}), nothing,
        "unknown model \"LS027B7DH1\" (did you mean LS027B7DH01?)");
    row("unknown model to preview", mono, strings({"preview", "@dir/plain.png", "--model", "LS000", "-o", "@dir/p.png"}),
        nothing, "unknown model \"LS000\" (");
    row("missing picture", mono, strings({"show", "@dir/missing.png"}), nothing, "cannot read the picture");
    row("folder as picture", mono, strings({"show", "@dir/folder"}), nothing, "/folder: it is a folder");
    row("folder among the slideshow's pictures", mono, strings({"slideshow", "@dir/plain.png", "@dir/folder"}),
        nothing, "/folder: it is a folder");
    // Without --model the preview would ask the kit for its panel. That no query arrives shows
    // that the extension is judged before that.
    row("preview into an unknown format", mono, strings({"preview", "@dir/plain.png", "-o", "@dir/p.xyz"}), nothing,
        "/p.xyz: \"xyz\" is not a picture format that can be written (");
    row("not a picture", mono, strings({"show", "@dir/notes.txt", "--slot", "1"}), nothing, "cannot read the picture");
    // The first picture is good and the second is not. The pictures must be read before anything
    // is sent, or the board would be left with half a slideshow.
    row("slideshow with one bad picture", mono, strings({"slideshow", "@dir/plain.png", "@dir/notes.txt"}), nothing,
        "cannot read the picture");
    // With no terminal to ask on, restore refuses and points to --yes instead of waiting for a
    // reply.
    row("restore without --yes and without a terminal", mono, strings({"restore"}), nothing, "--yes");

    // Usage errors.
    row("option of another command", mono, strings({"fill", "red", "--slot", "3"}), nothing,
        "option --slot does not apply to fill");
    // "on" is sent without a number, so there is no current that --default could store.
    row("--default without a current", mono, strings({"led", "on", "--default"}), nothing, "--default");
    row("missing argument", mono, strings({"store"}), nothing, "wrong number of arguments for store");
    row("extra argument", mono, strings({"clear", "all"}), nothing, "wrong number of arguments for clear");
    row("unknown command", mono, strings({"paint"}), nothing, "unknown command \"paint\"");
    row("help of an unknown command", mono, strings({"help", "paint"}), nothing, "unknown command \"paint\"");
    row("--help of an unknown command", mono, strings({"paint", "--help"}), nothing, "unknown command \"paint\"");
    row("unknown option", mono, strings({"clear", "--colour"}), nothing, "unknown option --colour");
    row("no command", mono, strings({}), nothing, "no command");
    row("timeout 0", mono, strings({"--timeout", "0", "info"}), nothing, "timeout 0 s is out of range");
    row("preview without output file", mono, strings({"preview", "@dir/plain.png"}), nothing, "preview needs");
    row("option without its value", mono, strings({"clear", "--timeout"}), nothing, "option --timeout needs a value");
}

void TestPeltactl::refused()
{
    QFETCH(QString, model);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);

    SimBoard *board = m_server->board();
    QVERIFY(board->setModelName(model));
    board->clearReceived();

    // A working port goes in front of each row's arguments, usage errors included, so an empty
    // record means that the program chose to send nothing and not that it had nowhere to send it.
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("-p"), m_server->portName()}
                                        + expand(arguments, m_server->portName()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // Standard output stays empty, so a script that reads it does not take a message for a result.
    QCOMPARE(run.out, QByteArray());
    // One line, naming the program.
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QLatin1String("peltactl: ")) && err.endsWith(QLatin1Char('\n'))
                     && err.count(QLatin1Char('\n')) == 1,
             qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(boardReceivedOnly(m_server->board(), expected));
}

// The exit codes in these rows tell three cases apart: 1 for a refusal, 2 for a port that is
// missing or cannot be opened, 3 for a kit that does not answer. "@silent" and "@odd" stand for
// the ports of two RawKit objects, whose names are known only once the test runs.
void TestPeltactl::kitProblems_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environmentPort");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("kitReceives");

    auto row = [](const char *name, std::initializer_list<const char *> arguments, const char *environmentPort,
                  int exitCode, const char *message, const QByteArray &kitReceives = QByteArray()) {
        QTest::newRow(name) << strings(arguments) << environmentPort << exitCode << message << kitReceives;
    };
    // The expected text stops at the colon because the reason behind it is the system's own and
    // may vary.
    row("no such port", {"-p", "/dev/no-such-kit", "clear"}, "", 2,
        "peltactl: cannot open the port /dev/no-such-kit: ");
    row("no such port from PELTA_PORT", {"info"}, "/dev/no-such-kit", 2, "cannot open the port /dev/no-such-kit");
    row("no such relative path", {"--port", "no/such-kit", "show", "@dir/plain.png"}, "", 2,
        "cannot open the port no/such-kit");
    row("no such port to preview from", {"-p", "/dev/no-such-kit", "preview", "@dir/plain.png", "-o", "@dir/p.png"},
        "", 2, "cannot open the port");
    // Neither an option nor the environment names a port, so the program looks for a kit by
    // itself. kitProblems() knows this row by the start of its message.
    row("no kit attached", {"fill", "red"}, "", 2, "No kit found: plug one in or name its port with --port\n");
    // This port does not exist, so exit code 1 instead of 2 proves that the missing --yes is
    // noticed first.
    row("restore refused before the port is opened", {"-p", "/dev/no-such-kit", "restore"}, "", 1, "--yes");
    // Paths that are there but no serial port: said so, as the system's reason would not.
    row("regular file as port", {"-p", "notes.txt", "clear"}, "", 2,
        "peltactl: cannot open the port notes.txt: Not a serial port (a regular file)\n");
    row("folder as port", {"reset"}, "folder", 2, "peltactl: cannot open the port folder: Not a serial port (a folder)\n");
    row("device as port", {"-p", "/dev/null", "info"}, "", 2,
        "peltactl: cannot open the port /dev/null: Not a serial port\n");

    // A kit that never answers.
    row("no answer to the model query", {"--timeout", "0.3", "-p", "@silent", "store", "1"}, "", 3,
        "no answer from the kit on @silent within 0.3 s", cmd("?M"));
    // All five queries arrive although none is answered, so the program does not give up after the
    // first.
    row("no answer to the queries", {"info", "-p", "@silent", "--timeout=0.3"}, "", 3, "no answer",
        cmd("?V") + cmd("?M") + cmd("?C") + cmd("?D") + cmd("?N"));
    // The panel's model decides how many bytes a picture has, so without an answer no part of it
    // may be sent.
    row("no answer before upload", {"--timeout", "0.3", "-p", "@silent", "show", "@dir/photo.jpg"}, "", 3,
        "no answer", cmd("?M"));
    row("no answer before restore", {"--timeout", "0.3", "-p", "@silent", "restore", "--yes"}, "", 3, "no answer",
        cmd("?M"));
    row("no answer for the preview", {"--timeout", "0.3", "-p", "@silent", "preview", "@dir/plain.png", "-o",
                                      "@dir/p.png"},
        "", 3, "no answer", cmd("?M"));

    // A kit that reports a panel that is not in the catalogue.
    row("unknown panel to store into", {"-p", "@odd", "store", "1"}, "", 1,
        "the kit reports the panel model \"XY000\"", cmd("?M"));
    // Without a catalogue entry there is no size to encode the picture for and no range of slots,
    // so the program has to stop after the query. The kit did answer, hence exit code 1 and not 3.
    row("unknown panel to upload to", {"-p", "@odd", "show", "@dir/plain.png"}, "", 1, "XY000", cmd("?M"));
    row("unknown panel to restore", {"-p", "@odd", "restore", "--yes"}, "", 1, "XY000", cmd("?M"));
}

void TestPeltactl::kitProblems()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environmentPort);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QByteArray, kitReceives);

    if (message.startsWith(QLatin1String("No kit found")) && kitsAttached())
        QSKIP("A kit is attached to this machine");

    // The first kit answers no query at all, the second only the one for the model. Both exist in
    // each row; the one that a row does not name just keeps an empty record.
    RawKit silent;
    RawKit odd({{'M', "display_model=XY000\n"}});
    QVERIFY(silent.isOpen() && odd.isOpen());
    // No row here holds "@port", so it is left empty. The names of the two kits are put in next,
    // and for the silent one in the message too, since that may quote the port.
    arguments = expand(arguments, QString());
    arguments.replaceInStrings(QStringLiteral("@silent"), silent.portName());
    arguments.replaceInStrings(QStringLiteral("@odd"), odd.portName());
    message.replace(QLatin1String("@silent"), silent.portName());
    PeltactlOptions options;
    if (!environmentPort.isEmpty())
        options.environment.insert(QStringLiteral("PELTA_PORT"), environmentPort);
    // The rows with "notes.txt" and "folder" name their port relative to this folder, and the
    // message has to repeat it as it was given.
    options.workingDirectory = m_dir.path();

    const PeltactlRun run = runPeltactl(arguments, options);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
    // One line, but for the way to a kit when none is found.
    if (message.startsWith(QLatin1String("No kit found"))) {
        // The message for a missing kit goes on with ways to get one, so it is checked for its key
        // words and not for being a single line.
        QVERIFY2(err.contains(QLatin1String("PELTA_PORT")) && err.contains(QLatin1String("pelta-devkit-sim"))
                         && err.contains(QLatin1String("--link")),
                 qPrintable(err));
    } else {
        QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    }
    QCOMPARE(run.out, QByteArray());
    // What reached the kits, and then a moment for anything more.
    const auto received = [&] { return silent.received() + odd.received(); };
    // The program has ended, but its last bytes may still wait in the terminal until the event
    // loop lets a kit read them. The two records can be joined because a row uses one kit at most.
    QVERIFY2(QTest::qWaitFor([&] { return received().size() >= kitReceives.size(); }, ArrivalTimeoutMs),
             received().toHex().constData());
    QTest::qWait(50);
    QCOMPARE(received(), kitReceives);
}

void TestPeltactl::kitPulledDuringSlideshow()
{
    SimBoard *board = m_server->board();
    QVERIFY(board->setModelName(QStringLiteral("LS032B7DD02")));
    // Pulled as the first picture is stored, from inside the board's own
    // reading: the terminal holds far less than the 29 pictures still to come,
    // however fast peltactl writes. (A check after each read of the server
    // could come only after the last byte, when the reads keep up.)
    connect(board, &SimBoard::commandReceived, this, [this](const QString &words) {
        // isServing() keeps a further picture, completed from bytes that were already read, from
        // hanging up a second time.
        if (m_server->isServing() && words.startsWith(QLatin1String("stored slot")))
            m_server->hangUp();
    });

    QStringList arguments = {QStringLiteral("-p"), m_server->portName(), QStringLiteral("slideshow")};
    // One file serves 30 times, since only the amount of data matters here.
    for (int i = 0; i < 30; ++i)
        arguments << picture(QStringLiteral("photo.jpg"));
    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    // The same code as for a kit that does not answer: the port did open, and the connection
    // failed later.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("was lost before every byte was sent"), run.err.constData());
    QVERIFY(!m_server->isServing());
    // 42 bytes a line times 536 lines are 22512 bytes of pixels for a picture and 675360 for all
    // 30. Fewer than that must have arrived, which confirms that the kit was gone before the end.
    QVERIFY(board->received().size() < 30 * 42 * 536);
}

void TestPeltactl::progressOnlyOnTerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<qint64>("total"); // 0: no progress bar

    // A line of 400 pixels at one bit each takes 50 bytes and 240 lines take 12000, so with 4
    // bytes more an upload is 12004. The 3 bytes of the model query are not counted in the totals
    // here.
    const qint64 upload = 4 + 400 / 8 * 240;
    QTest::newRow("show on a terminal") << strings({"show", "@dir/photo.jpg"}) << true << upload;
    // Slot 10 adds a store command of escape, W, 9 and a comma, which makes 12008 bytes in all.
    QTest::newRow("show into a slot on a terminal") << strings({"show", "@dir/photo.jpg", "--slot", "10"}) << true
                                                    << upload + 4;
    // Two pictures, each with its store command, and 5 bytes for escape, !N2 and a comma: 2 *
    // 12008 + 5 = 24021.
    QTest::newRow("slideshow on a terminal") << strings({"slideshow", "@dir/photo.jpg", "@dir/alpha.png"}) << true
                                             << 2 * (upload + 4) + 5;
    // Nine pictures, as many as the panel LS027B7DH01 has from the factory, at 12010 bytes each,
    // and 23 bytes beside them: 108113 in all.
    QTest::newRow("restore on a terminal") << strings({"restore", "--yes"}) << true
                                           << 9 * (2 + upload + 4) + 5 + 7 + 9 + 2;
    QTest::newRow("quiet on a terminal") << strings({"-q", "show", "@dir/photo.jpg"}) << true << qint64(0);
    QTest::newRow("--quiet on a terminal") << strings({"slideshow", "@dir/photo.jpg", "--quiet"}) << true
                                           << qint64(0);
    QTest::newRow("not a terminal") << strings({"show", "@dir/photo.jpg"}) << false << qint64(0);
}

void TestPeltactl::progressOnlyOnTerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    QFETCH(qint64, total);

    RawKit console;
    QVERIFY(console.isOpen());
    const QString file = m_dir.filePath(QStringLiteral("stderr.txt"));
    PeltactlOptions options;
    // The pseudo-terminal takes the place of standard error, so the program finds a terminal
    // there; the ordinary file stands for redirected output.
    options.standardErrorFile = terminal ? console.portName() : file;
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("-p"), m_server->portName()}
                                                + expand(arguments, QString()),
                                        options);
    QCOMPARE(run.exitCode, 0);
    // Through a terminal the progress arrives after the program ends: its
    // last line ends. Then a moment for anything more.
    if (terminal && total > 0) {
        QVERIFY2(QTest::qWaitFor([&console] { return console.received().endsWith('\n'); }, ArrivalTimeoutMs),
                 console.received().right(200).constData());
    }
    // For rows without a bar this is the only wait: it gives stray output time to arrive before
    // the text is checked for being empty.
    QTest::qWait(100);
    QByteArray err = console.received();
    if (!terminal) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        err = written.readAll();
    }
    if (total == 0) {
        QCOMPARE(err, QByteArray());
        return;
    }
    // Redrawn in place, ending at every byte sent, then a new line.
    const QByteArray end = "100% (" + QByteArray::number(total) + " of " + QByteArray::number(total) + " bytes)";
    // For a plain show the end reads "100% (12004 of 12004 bytes)". A carriage return opens each
    // drawing of the bar, so the text has to begin with one.
    QVERIFY2(err.startsWith('\r') && err.contains(end) && err.endsWith('\n'), err.right(200).constData());
    // A second line feed would mean that the bar had moved down instead of being redrawn. The
    // terminal is in raw mode, so it adds no line ends of its own.
    QVERIFY2(err.count('\n') == 1, err.constData());
}

// A bare Enter counts as no, as the capital N in the question says, while y and Yes are both taken
// as consent.
void TestPeltactl::restoreAsksOnTerminal_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("restores");

    QTest::newRow("y") << QByteArray("y\n") << true;
    QTest::newRow("Yes") << QByteArray("Yes\n") << true;
    QTest::newRow("n") << QByteArray("n\n") << false;
    QTest::newRow("just Enter") << QByteArray("\n") << false;
}

void TestPeltactl::restoreAsksOnTerminal()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, restores);

    const QByteArray question = "Restore the factory images? This erases the pictures and settings on the board, "
                                "and the board restarts. [y/N]";
    RawKit console;
    QVERIFY(console.isOpen());
    // Set before the program starts, because the reply goes out as soon as the whole question has
    // come in. A program that asked something else would get no reply at all.
    console.replyAfter(question, reply);
    PeltactlOptions options;
    // One terminal serves as input and as error output: the kit reads the question from it and
    // types the reply into it.
    options.standardInputFile = console.portName();
    options.standardErrorFile = console.portName();
    SimBoard *board = m_server->board();
    board->clearReceived();

    // -q silences the progress but not the question, so what the console receives has to begin
    // with the question itself.
    const PeltactlRun run = runPeltactl({QStringLiteral("restore"), QStringLiteral("-q"), QStringLiteral("-p"),
                                         m_server->portName()},
                                        options);
    QVERIFY(run.finished);
    QVERIFY2(console.received().startsWith(question), console.received().constData());
    QCOMPARE(run.exitCode, restores ? 0 : 1);
    if (restores) {
        // The board counts its restart when the command reaches it, which can be after the program
        // has ended, so this waits instead of comparing once.
        QTRY_COMPARE_WITH_TIMEOUT(board->resetCount(), 1, ArrivalTimeoutMs);
        QVERIFY(board->received().startsWith(cmd("?M")));
    } else {
        // Asked before the port was opened: nothing at all was sent.
        QTest::qWait(100);
        QCOMPARE(board->received(), QByteArray());
    }
}

// The last column is the last line of standard output only; the text before it is left open.
// "@port" in it is filled in by restart(), since the port's name differs from run to run.
void TestPeltactl::restart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("dropsConnection"); // as a board does as it restarts
    QTest::addColumn<QByteArray>("lastCommands"); // what the board gets last
    QTest::addColumn<QString>("lastLine");

    const QString reset = QStringLiteral("The board on @port restarts and plays its slideshow until the first "
                                         "command; the connection ends.");
    const QString started = QStringLiteral("The board restarts and plays the slideshow; the connection ends.");
    // Two pictures and a delay of 0.5 s end up as !N2 and, at 0.02 s a step, as !D25 in the
    // commands below.
    const QStringList slideshow = strings({"slideshow", "@dir/plain.png", "@dir/photo.jpg", "--delay", "0.5"});
    // Both kinds of board must give the same text and exit code, so a connection that ends after
    // the restart command may not be reported as an error.
    for (bool drops : {true, false}) {
        const char *how = drops ? "board drops the connection" : "board keeps the connection";
        QTest::addRow("reset, %s", how) << strings({"reset"}) << drops << cmd("b") << reset;
        QTest::addRow("slideshow --start, %s", how)
                << slideshow + strings({"--start"}) << drops << cmd("!N2,") + cmd("!D25,") + cmd("b") << started;
    }
    // Without --start no restart command is sent, and the last line says how to start the
    // slideshow by hand.
    QTest::newRow("slideshow without --start")
            << slideshow << false << cmd("!N2,") + cmd("!D25,")
            << "The board plays the slideshow when it starts up: to start it, unplug the kit and plug it in again, "
               "or run \"peltactl reset\".";
}

void TestPeltactl::restart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, dropsConnection);
    QFETCH(QByteArray, lastCommands);
    QFETCH(QString, lastLine);

    SimBoard *board = m_server->board();
    board->clearReceived();
    if (dropsConnection) {
        // The zero timer puts the hang-up off until control is back in the event loop, so the
        // server is not closed from within its own signal. m_server is the context of both
        // connection and timer, so neither fires once it is deleted.
        connect(m_server, &PtyServer::resetRequested, m_server,
                [this] { QTimer::singleShot(0, m_server, &PtyServer::hangUp); });
    }
    const QString port = m_server->portName();
    const PeltactlRun run = runPeltactl(QStringList{QStringLiteral("-p"), port} + expand(arguments, port));
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    const QStringList lines = QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // value() gives an empty string when there are no lines, so a program that prints nothing
    // fails the comparison instead of causing a read outside the list.
    QCOMPARE(lines.value(lines.size() - 1), QString(lastLine).replace(QLatin1String("@port"), port));

    // Whether a restart is expected is told from the bytes: rows that end in escape b expect one,
    // the others none.
    const bool restarts = lastCommands.endsWith(cmd("b"));
    QVERIFY2(QTest::qWaitFor([&] { return board->received().endsWith(lastCommands); }, ArrivalTimeoutMs),
             board->received().right(64).toHex().constData());
    // The commands may have arrived while more is on its way. Bytes that follow within this time
    // would make the second endsWith() fail.
    QTest::qWait(100);
    QVERIFY(board->received().endsWith(lastCommands));
    QCOMPARE(board->resetCount(), restarts ? 1 : 0);
    // The server has stopped only if the board restarted and was also set to drop the connection;
    // in the other rows it has to be serving still.
    QCOMPARE(m_server->isServing(), !(restarts && dropsConnection));
}

void TestPeltactl::listWithoutKits_data()
{
    QTest::addColumn<bool>("terminal"); // standard error
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // Finding nothing is still a success. The remark goes to standard error and only to a
    // terminal, so standard output stays empty for scripts; with --json an empty array is printed
    // and the remark left out.
    QTest::newRow("on a terminal") << true << false << QByteArray() << QByteArray("No kits found\n");
    QTest::newRow("not on a terminal") << false << false << QByteArray() << QByteArray();
    QTest::newRow("JSON on a terminal") << true << true << QByteArray("[\n]\n") << QByteArray();
}

void TestPeltactl::listWithoutKits()
{
    QFETCH(bool, terminal);
    QFETCH(bool, json);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    if (kitsAttached())
        QSKIP("A kit is attached to this machine");
    RawKit console;
    QVERIFY(console.isOpen());
    const QString file = m_dir.filePath(QStringLiteral("list-stderr.txt"));
    PeltactlOptions options;
    options.standardErrorFile = terminal ? console.portName() : file;
    const PeltactlRun run = runPeltactl(json ? strings({"list", "--json"}) : strings({"list"}), options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    // Through a terminal the line arrives after the program ends.
    if (!err.isEmpty())
        QVERIFY(QTest::qWaitFor([&console] { return console.received().endsWith('\n'); }, ArrivalTimeoutMs));
    QTest::qWait(100);
    QByteArray written = console.received();
    if (!terminal) {
        QFile errFile(file);
        QVERIFY(errFile.open(QIODevice::ReadOnly));
        written = errFile.readAll();
    }
    // Line ends are brought to one form, so the same expected text serves whichever way the output
    // came.
    QCOMPARE(written.replace("\r\n", "\n"), err);
}

void TestPeltactl::json_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("info") << "info";
    // Only the word "info" is passed to the program; the words behind it tell json() to use the
    // kit with the unknown model.
    QTest::newRow("info, unknown model") << "info of unknown model";
    QTest::newRow("list") << "list";
    QTest::newRow("models") << "models";
}

void TestPeltactl::json()
{
    QFETCH(QString, command);

    // Reports a model that has no catalogue entry. Its line ends in a carriage return and a line
    // feed, neither of which may show up in the name that is compared below.
    RawKit unknownModel({{'V', "version=9.9b\n"},
                         {'M', "display_model=XY000\r\n"},
                         {'C', "current=12\n"},
                         {'D', "delay=5\n"},
                         {'N', "slides=3\n"}});
    QVERIFY(unknownModel.isOpen());
    m_server->board()->setFirmwareVersion(QStringLiteral("2.7-sim"));
    QVERIFY(m_server->board()->setModelName(QStringLiteral("LPM027M128B")));

    // section() takes the text before the first blank, so "info of unknown model" runs info.
    QStringList arguments = {QStringLiteral("--json"), command.section(QLatin1Char(' '), 0, 0)};
    QString port = m_server->portName();
    if (command == QLatin1String("info of unknown model"))
        port = unknownModel.portName();
    if (command.startsWith(QLatin1String("info")))
        arguments << QStringLiteral("--port") << port;
    if (command == QLatin1String("list") && kitsAttached())
        QSKIP("A kit is attached to this machine");

    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // The whole of standard output has to parse as one document: QJsonDocument reports stray text
    // around it as an error.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    if (command == QLatin1String("list")) {
        QVERIFY(document.isArray());
        QCOMPARE(document.array().size(), 0);
        return;
    }
    if (command == QLatin1String("models")) {
        QVERIFY(document.isArray());
        const QJsonArray models = document.array();
        QCOMPARE(models.size(), modelCatalog.size());
        // The counts for four panels are written out here; for the rest of the catalogue only the
        // other fields are compared.
        const QMap<QString, int> factoryPictures = {{QStringLiteral("LS027B7DH01"), 9},
                                                    {QStringLiteral("LPM027M128B"), 10},
                                                    {QStringLiteral("LS013B7DH05"), 6},
                                                    {QStringLiteral("LS013B7DH06"), 0}};
        // The program has to print the models in the order of the catalogue, so the array and the
        // map are walked side by side, with i counting along.
        int i = 0;
        for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it, ++i) {
            const QJsonObject model = models.at(i).toObject();
            auto field = [&model](const char *key) { return model.value(QLatin1String(key)); };
            // QJsonObject::keys() is sorted, so the names are listed alphabetically. Comparing the
            // whole list also catches a field too many.
            QCOMPARE(model.keys(), strings({"color", "factory_pictures", "height", "name", "slots", "width"}));
            QCOMPARE(field("name").toString(), it.key());
            QCOMPARE(field("width").toInt(), it->width);
            QCOMPARE(field("height").toInt(), it->height);
            // Compared as a QJsonValue so that a string or a number in this place fails; toBool()
            // would quietly turn it into false.
            QCOMPARE(field("color"), QJsonValue(it->isRGB));
            QCOMPARE(field("slots").toInt(), it->memorySlots());
            if (factoryPictures.contains(it.key()))
                QCOMPARE(field("factory_pictures").toInt(), factoryPictures.value(it.key()));
        }
        return;
    }

    QVERIFY(document.isObject());
    const QJsonObject info = document.object();
    auto field = [&info](const char *key) { return info.value(QLatin1String(key)); };
    QCOMPARE(info.keys(), strings({"color", "current_ma", "delay_s", "height", "model", "port", "slides", "slots",
                                   "version", "width"}));
    QCOMPARE(field("port").toString(), port);
    if (command == QLatin1String("info")) {
        QCOMPARE(field("version").toString(), QStringLiteral("2.7-sim"));
        QCOMPARE(field("model").toString(), QStringLiteral("LPM027M128B"));
        QCOMPARE(field("width").toInt(), 400);
        QCOMPARE(field("height").toInt(), 240);
        QCOMPARE(field("color"), QJsonValue(true));
        QCOMPARE(field("slots").toInt(), 56);
        // The test does not set these three on the board, so they are the simulated board's
        // starting values, given in milliamperes and seconds.
        QCOMPARE(field("current_ma").toDouble(), 20.0);
        QCOMPARE(field("delay_s").toDouble(), 3.0);
        QCOMPARE(field("slides").toInt(), 1);
    } else {
        // What the board said, and null for what only the catalogue knows.
        QCOMPARE(field("version").toString(), QStringLiteral("9.9b"));
        QCOMPARE(field("model").toString(), QStringLiteral("XY000"));
        for (const char *key : {"width", "height", "color", "slots"})
            QVERIFY2(field(key).isNull(), key);
        // The kit said current=12, which is taken as whole milliamperes, while infoLines() has
        // 12500 shown as 12.5 mA. delay=5 means 5 steps of 0.02 s, or 0.1 s.
        QCOMPARE(field("current_ma").toDouble(), 12.0);
        QCOMPARE(field("delay_s").toDouble(), 0.1);
        QCOMPARE(field("slides").toInt(), 3);
    }
}

void TestPeltactl::infoLines()
{
    RawKit unknownModel({{'V', "version=9.9b\n"},
                         {'M', "display_model=XY000\n"},
                         {'C', "current=12500\n"},
                         {'D', "delay=255\n"},
                         {'N', "slides=3\n"}});
    const PeltactlRun run = runPeltactl({QStringLiteral("info"), QStringLiteral("-p"), unknownModel.portName()});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each of the nine labels below. The count is checked apart because a repeated
    // label would vanish in the map.
    QCOMPARE(lines.size(), 9);
    // Labels, then the values in one column.
    const QRegularExpression field(QStringLiteral("^([A-Za-z ]+): +(\\S.*)$"));
    int column = -1;
    QMap<QString, QString> values;
    for (const QString &line : lines) {
        // The second capture starts at the first character that is not a blank, so its position is
        // the column in which the value stands.
        const QRegularExpressionMatch match = field.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // The first line sets the column, which is -1 until then; each later line has to agree
        // with the one before it.
        QVERIFY(column < 0 || match.capturedStart(2) == column);
        column = match.capturedStart(2);
        values.insert(match.captured(1), match.captured(2));
    }
    // 12500 thousandths are 12.5 mA, and 255 steps of 0.02 s are 5.10 s. The three values that
    // come from the catalogue read "unknown", as the model is not in it.
    const QMap<QString, QString> expected = {{QStringLiteral("Port"), unknownModel.portName()},
                                             {QStringLiteral("Firmware version"), QStringLiteral("9.9b")},
                                             {QStringLiteral("Panel model"), QStringLiteral("XY000")},
                                             {QStringLiteral("Size"), QStringLiteral("unknown")},
                                             {QStringLiteral("Colour"), QStringLiteral("unknown")},
                                             {QStringLiteral("Memory slots"), QStringLiteral("unknown")},
                                             {QStringLiteral("Default LED current"), QStringLiteral("12.5 mA")},
                                             {QStringLiteral("Default slide delay"), QStringLiteral("5.10 s")},
                                             {QStringLiteral("Slide count"), QStringLiteral("3")}};
    QCOMPARE(values, expected);
}

void TestPeltactl::preview_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("how"); // "--model", "--port", or "default"

    // Five pictures on each of three panels, one monochrome, one in colour and one turned, make 15
    // rows.
    for (const char *model : {"LS027B7DH01", "LPM027M128B", "LS013B7DH05"}) {
        for (const QString &picture : {QStringLiteral("alpha.png"), QStringLiteral("mono.png"),
                                       QStringLiteral("indexed.png"), QStringLiteral("photo.jpg"),
                                       QStringLiteral("plain.png")})
            QTest::addRow("%s, %s", model, qPrintable(picture)) << model << picture << "--model";
    }
    QTest::newRow("kit's colour panel") << "LPM027M128B" << "photo.jpg" << "--port";
    QTest::newRow("kit's turned panel") << "LS013B7DH05" << "alpha.png" << "--port";
    // Given neither a model nor a port, the program is expected to preview for LS027B7DH01.
    QTest::newRow("no model, no port") << "LS027B7DH01" << "indexed.png" << "default";
}

void TestPeltactl::preview()
{
    QFETCH(QString, model);
    QFETCH(QString, picture);
    QFETCH(QString, how);

    SimBoard *board = m_server->board();
    QVERIFY(board->setModelName(model));
    board->clearReceived();
    const QString file = this->picture(picture);
    const PeltactlRun shown = runPeltactl({QStringLiteral("show"), file, QStringLiteral("-p"), m_server->portName()});
    QCOMPARE(shown.exitCode, 0);
    // 3 bytes of model query, 4 bytes of the upload beside its pixels, then the pixels: 12007 for
    // LS027B7DH01, whose 400 x 240 pixels take 12000.
    const int expectedBytes = 3 + 4 + board->model().bytesPerImage();
    QVERIFY(QTest::qWaitFor([&] { return board->received().size() == expectedBytes; }, ArrivalTimeoutMs));
    // The board's raw screen goes through asSeen() for its model before the comparison, because
    // the preview shows a turned panel the way a viewer sees it.
    const QImage seen = PanelStream::asSeen(board->screen(), board->model());

    const QString out = m_dir.filePath(QStringLiteral("preview.png"));
    // A file left by an earlier row could let a preview that wrote nothing pass.
    QFile::remove(out);
    QStringList arguments = {QStringLiteral("preview"), file, QStringLiteral("-o"), out};
    // The port given beside --model does not exist, so the row fails if the program tries to open
    // it.
    if (how == QLatin1String("--model"))
        arguments << QStringLiteral("--model") << model << QStringLiteral("-p") << QStringLiteral("/dev/no-such-kit");
    else if (how == QLatin1String("--port"))
        arguments << QStringLiteral("-p") << m_server->portName();
    const PeltactlRun previewed = runPeltactl(arguments);
    QCOMPARE(previewed.exitCode, 0);
    QCOMPARE(previewed.out, QByteArray());

    const QImage preview(out, "PNG");
    // The preview has the size of the panel, whatever the source measured, and pixel for pixel it
    // must equal what the board showed after the upload.
    QCOMPARE(preview.size(), QSize(board->model().width, board->model().height));
    QCOMPARE(preview.convertToFormat(QImage::Format_RGB888), seen);
}

void TestPeltactl::previewFormats_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("format"); // as a picture reader finds it in the file

    QTest::newRow("JPEG") << "preview" << "p.jpg" << QByteArray("jpeg");
    // The extension picks the format in either letter case, and a name without one gives a PNG.
    QTest::newRow("JPEG, upper case") << "preview" << "P.JPEG" << QByteArray("jpeg");
    QTest::newRow("BMP") << "preview" << "p.bmp" << QByteArray("bmp");
    QTest::newRow("PPM") << "preview" << "p.ppm" << QByteArray("ppm");
    QTest::newRow("PNG") << "preview" << "p.png" << QByteArray("png");
    QTest::newRow("no extension: PNG") << "preview" << "p" << QByteArray("png");
    QTest::newRow("sheet as JPEG") << "compare" << "sheet.jpg" << QByteArray("jpeg");
    QTest::newRow("sheet as BMP") << "compare" << "sheet.bmp" << QByteArray("bmp");
}

void TestPeltactl::previewFormats()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QByteArray, format);

    const QString file = picture(QStringLiteral("photo.jpg"));
    // The reference is a PNG from the same command, picture and model, so the two files may differ
    // in nothing but the format.
    const QString reference = m_dir.filePath(command + QStringLiteral("-reference.png"));
    const QString out = m_dir.filePath(output);
    QFile::remove(out);
    const QStringList model = {QStringLiteral("--model"), QStringLiteral("LPM027M128B")};
    QCOMPARE(runPeltactl(QStringList{command, file, QStringLiteral("-o"), reference} + model).exitCode, 0);
    const PeltactlRun run = runPeltactl(QStringList{command, file, QStringLiteral("-o"), out} + model);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());

    // The format is found from the file's content, so a PNG written under the name p.jpg would be
    // noticed.
    QCOMPARE(QImageReader::imageFormat(out), format);
    const QImage written(out);
    const QImage expected(reference, "PNG");
    // JPEG alters pixels a little, so for it the size is all that is compared with the reference.
    QCOMPARE(written.size(), expected.size());
    // Lossless formats hold the very pixels.
    if (format != "jpeg")
        QCOMPARE(written.convertToFormat(QImage::Format_RGB888), expected.convertToFormat(QImage::Format_RGB888));
}

void TestPeltactl::previewOfTurnedPanelIsUpright()
{
    // A dark corner at the top left of an upright picture stays there.
    QImage upright(144, 168, QImage::Format_RGB32);
    // The picture has the size of the panel and holds only black and white, so neither scaling nor
    // dithering should disturb the edges that are checked below.
    upright.fill(Qt::white);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x)
            upright.setPixel(x, y, qRgb(0, 0, 0));
    }
    const QString file = m_dir.filePath(QStringLiteral("upright.png"));
    QVERIFY(upright.save(file));
    const QString out = m_dir.filePath(QStringLiteral("upright-preview.png"));

    const PeltactlRun run = runPeltactl({QStringLiteral("preview"), file, QStringLiteral("--model"),
                                         QStringLiteral("LS013B7DH05"), QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 0);
    const QImage preview(out);
    QCOMPARE(preview.size(), QSize(144, 168));
    // The dark corner is 30 wide and 20 high, so (29, 19) is its last pixel and (30, 20) lies just
    // outside. Were the preview turned by 180 degrees, the corner would end up at the bottom
    // right, with (0, 0) white and (143, 167) black.
    QCOMPARE(preview.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(preview.pixel(29, 19), qRgb(0, 0, 0));
    QCOMPARE(preview.pixel(30, 20), qRgb(255, 255, 255));
    QCOMPARE(preview.pixel(143, 167), qRgb(255, 255, 255));
}

void TestPeltactl::previewInView_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("view");
    // An invalid size, which is what QSize() makes, marks the row in which the program must refuse
    // and write no file.
    QTest::addColumn<QSize>("written");

    QTest::newRow("landscape panel held upright")
        << "LS027B7DH01" << QSize(240, 400) << "portrait" << QSize(240, 400);
    QTest::newRow("landscape panel in its own view")
        << "LS027B7DH01" << QSize(400, 240) << "landscape" << QSize(400, 240);
    QTest::newRow("panel turned by 180, on its side")
        << "LS013B7DH05" << QSize(168, 144) << "landscape" << QSize(168, 144);
    // Without a view a portrait source still gives 400 x 240, so the preview cannot equal the
    // source and the size alone is checked.
    QTest::newRow("no view: the panel's own pixels")
        << "LS027B7DH01" << QSize(240, 400) << "" << QSize(400, 240);
    QTest::newRow("unknown view: nothing written") << "LS027B7DH01" << QSize(240, 400) << "upside-down" << QSize();
}

// With a view, a picture in that view's orientation comes out upright.
void TestPeltactl::previewInView()
{
    QFETCH(QString, model);
    QFETCH(QSize, size);
    QFETCH(QString, view);
    QFETCH(QSize, written);

    // A dark corner at the top left, in black and white only.
    QImage upright(size, QImage::Format_RGB888);
    upright.fill(Qt::white);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x)
            upright.setPixel(x, y, qRgb(0, 0, 0));
    }
    const QString file = m_dir.filePath(QStringLiteral("corner.png"));
    QVERIFY(upright.save(file));
    // The row's name becomes the file's name, so no row finds the output of another. The check
    // that nothing was written depends on that.
    const QString out = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    QStringList arguments{QStringLiteral("preview"), file, QStringLiteral("--model"), model, QStringLiteral("-o"), out};
    if (!view.isEmpty())
        arguments << QStringLiteral("--view") << view;
    const PeltactlRun run = runPeltactl(arguments);
    if (!written.isValid()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("view \"upside-down\" is neither portrait nor landscape"), run.err.constData());
        QVERIFY(!QFileInfo::exists(out));
        return;
    }
    QCOMPARE(run.exitCode, 0);
    const QImage preview = QImage(out).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(preview.size(), written);
    // The source already has the size of the view and only pure black and white, so nothing should
    // need scaling or dithering and the two must be equal. A wrong turn would move the corner.
    if (!view.isEmpty())
        QCOMPARE(preview, upright);
}

void TestPeltactl::previewAsSimulatorShowsIt()
{
    // The simulated kit in a process of its own, as a user runs it, with its
    // screenshot of the turned panel.
    const QString screenshot = m_dir.filePath(QStringLiteral("screenshot.png"));
    QProcess sim;
    sim.start(QStringLiteral(SIM_PATH), {QStringLiteral("--model"), QStringLiteral("LS013B7DH05"),
                                         QStringLiteral("--screenshot"), screenshot});
    QVERIFY(sim.waitForStarted());
    // The simulator's first line is the name of its port. Waiting for it also makes sure that the
    // port exists before show is run.
    QVERIFY(sim.waitForReadyRead(ArrivalTimeoutMs));
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

    const QString file = picture(QStringLiteral("photo.jpg"));
    const QString out = m_dir.filePath(QStringLiteral("sim-preview.png"));
    // Made with --model and without a port, so the preview owes nothing to the simulator whose
    // screenshot it is compared with.
    QCOMPARE(runPeltactl({QStringLiteral("preview"), file, QStringLiteral("-o"), out, QStringLiteral("--model"),
                          QStringLiteral("LS013B7DH05")})
                     .exitCode,
             0);
    const QImage preview = QImage(out).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(runPeltactl({QStringLiteral("show"), file, QStringLiteral("-p"), port}).exitCode, 0);
    // The screenshot is loaded anew on each try, because the simulator may write it only after
    // show has ended. Until then a missing or older picture just compares as different, and the
    // wait goes on.
    QTRY_COMPARE_WITH_TIMEOUT(QImage(screenshot).convertToFormat(QImage::Format_RGB888), preview,
                              ArrivalTimeoutMs);

    // Ends the simulator in order. Should a check above fail first, the destructor of QProcess
    // kills it.
    sim.terminate();
    QVERIFY(sim.waitForFinished(ArrivalTimeoutMs));
}

// This main makes a QCoreApplication, so the tests run without a display; the timers, signals and
// terminal notifiers used here depend on its event loop.
QTEST_GUILESS_MAIN(TestPeltactl)

#include "tst_peltactl.moc"
