// What peltactl prints with --json: one document for every command, what a
// command did when it prints nothing else, and a failure's message and exit
// code. Beside it, the last words of a restore and of a fill of a colour on a
// monochrome panel.

#include "peltactlrun.h"
#include "peltactltest.h"
#include "ptyserver.h"
#include "rawkit.h"
#include "simboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Runs peltactl as a separate process against a simulated board and holds its standard output,
// standard error and exit code to tables of expected results. Rows are written with placeholders,
// which `expand` turns into the real port and folder once `init` has started a server. Each row
// gets a server of its own, so a model or slide count set by one command does not reach the next,
// while the folder of test files is shared by all rows. JSON is compared as parsed objects, so
// spacing and key order do not matter, but an extra or absent key fails.
class TestPeltactlJson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void whatWasDone_data();
    void whatWasDone();
    void failures_data();
    void failures();
    void restoreSaysWhatItDid_data();
    void restoreSaysWhatItDid();

private:
    // The arguments with "@port" and "@dir/" replaced.
    QStringList expand(const QStringList &arguments) const;

    // Lives as long as the test object: pictures that `preview` and `export` write stay beside the
    // input files until the end.
    QTemporaryDir m_dir;
    // Owned here; set only between `init` and `cleanup`, so it is null while a `_data` function
    // runs.
    PtyServer *m_server = nullptr;
};

namespace {

// The one JSON document of standard output; null when there is not exactly one.
QJsonDocument documentOf(const QByteArray &out)
{
    // The parser reports an error for empty output and for anything but white space after the
    // first document, so a second document or a stray line of text also ends as null.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

} // namespace

void TestPeltactlJson::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Needs the valid folder checked just above, since the rows' input files are put there.
    QVERIFY(writeTestFiles(m_dir.path()));
}

void TestPeltactlJson::init()
{
    // Qt Test calls this before each data row, so the board's reset count, too, starts afresh for
    // each.
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestPeltactlJson::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

// Works on parts of strings, so it serves command lines and whole JSON texts alike. Needs a
// running server for the port name, which is why the tables hold placeholders and the test
// functions expand them.
QStringList TestPeltactlJson::expand(const QStringList &arguments) const
{
    QStringList result = inDir(arguments, m_dir.path());
    result.replaceInStrings(QStringLiteral("@port"), m_server->portName());
    return result;
}

// The object of each command that prints nothing else, key by key; "@port"
// and "@dir/" stand for the kit's port and the test's folder.
void TestPeltactlJson::whatWasDone_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    const char *mono = "LS027B7DH01";
    const char *colour = "LPM027M128B";
    auto row = [](const char *name, const char *model, std::initializer_list<const char *> arguments,
                  const char *expected) {
        // The expected text is wrapped because Qt Test stores a bare C string as a QString, which
        // would not fit the QByteArray column.
        QTest::newRow(name) << model << strings(arguments) << QByteArray(expected);
    };
    row("clear", mono, {"clear"}, R"({"port": "@port", "cleared": true})");
    row("fill", colour, {"fill", "cyan"}, R"({"port": "@port", "color": "Cyan", "shows": "Cyan"})");
    // On a monochrome panel the colour asked for and the one seen differ: code 3 is Yellow,
    // counting from Black as 0, and appears as White.
    row("fill on monochrome", mono, {"fill", "3"}, R"({"port": "@port", "color": "Yellow", "shows": "White"})");
    row("fill black", mono, {"fill", "black"}, R"({"port": "@port", "color": "Black", "shows": "Black"})");
    row("store", mono, {"store", "7"}, R"({"port": "@port", "model": "LS027B7DH01", "slot": 7})");
    row("recall", colour, {"recall", "56"}, R"({"port": "@port", "model": "LPM027M128B", "slot": 56})");
    // Without `--delay` the key must still be there, as null; leaving it out would make the
    // objects unequal.
    row("slides", mono, {"slides", "4"}, R"({"port": "@port", "model": "LS027B7DH01", "slides": 4, "delay_s": null})");
    // The delay goes to the board in steps of 20 ms (1 s is 50 of them), and the output gives the
    // value after rounding: 0.03 s is 1.5 steps, becomes 2, and is reported as 0.04.
    row("slides with delay", mono, {"slides", "4", "--delay", "0.03"},
        R"({"port": "@port", "model": "LS027B7DH01", "slides": 4, "delay_s": 0.04})");
    row("led on", mono, {"led", "on"}, R"({"port": "@port", "led": "on"})");
    row("led current", mono, {"led", "12.5", "--default"},
        R"({"port": "@port", "current_ma": 12.5, "default": true})");
    row("reset", mono, {"reset"}, R"({"port": "@port", "restarts": true})");
    row("show", mono, {"show", "@dir/plain.png", "--slot", "2"},
        R"({"port": "@port", "model": "LS027B7DH01", "bytes": 12008, "slot": 2})");
    // The byte count is that of the transfer, not of the picture alone: 36000 bytes of picture
    // give 36004 here.
    row("show without slot", colour, {"show", "@dir/plain.png"},
        R"({"port": "@port", "model": "LPM027M128B", "bytes": 36004, "slot": null})");
    row("slideshow", mono, {"slideshow", "@dir/plain.png", "@dir/photo.jpg", "--delay", "1", "--start"},
        R"({"port": "@port", "model": "LS027B7DH01", "pictures": 2, "slides": 2, "delay_s": 1, "restarts": true})");
    row("restore", mono, {"restore", "--yes"},
        R"({"port": "@port", "model": "LS027B7DH01", "pictures": 9, "slides": 9, "delay_s": 3,
            "current_ma": 20, "restarts": true})");
    row("model", mono, {"model"}, R"({"port": "@port", "model": "LS027B7DH01"})");
    // This and `export` take their panel from `--model`, not from the board, and must not report a
    // port although the test passes `-p` to them as well.
    row("preview", mono, {"preview", "@dir/plain.png", "--model", "LS013B7DH05", "-o", "@dir/seen.png"},
        R"({"model": "LS013B7DH05", "output": "@dir/seen.png"})");
    row("export", mono, {"export", "@dir/plain.png", "--model", "LS013B7DH05", "-o", "@dir/plain.h"},
        R"({"model": "LS013B7DH05", "format": "c", "files": ["@dir/plain.h"]})");
}

void TestPeltactlJson::whatWasDone()
{
    QFETCH(QString, model);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QVERIFY(m_server->board()->setModelName(model));
    const PeltactlRun run
            = runPeltactl(expand(QStringList {QStringLiteral("--json"), QStringLiteral("-p"), QStringLiteral("@port")}
                                 + arguments));
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonDocument document = documentOf(run.out);
    QVERIFY2(document.isObject(), run.out.constData());
    // The same expansion as for the arguments, so both sides name the same port and paths.
    const QJsonDocument wanted = documentOf(expand({QString::fromUtf8(expected)}).first().toUtf8());
    // Catches a mistyped row: a null document yields an empty object, which would otherwise show
    // up only as a puzzling mismatch.
    QVERIFY2(wanted.isObject(), expected.constData());
    QCOMPARE(document.object(), wanted.object());
}

// A failure is one object on standard output: the message that ended the
// command, as standard error has it, and the exit code; beside what the
// command had found by then.
void TestPeltactlJson::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("otherKeys");

    // A row without `otherKeys` demands an object of just the error and the exit code.
    auto row = [](const char *name, std::initializer_list<const char *> arguments, int exitCode, const char *error,
                  std::initializer_list<const char *> otherKeys = {}) {
        QTest::newRow(name) << strings(arguments) << exitCode << error << strings(otherKeys);
    };
    row("usage error", {"--json", "fill"}, 1, "wrong number of arguments for fill (usage: peltactl [options] fill COLOR)");
    // Parsing stops at an option that comes before `--json`, yet the failure must still be printed
    // as JSON.
    row("usage error before --json", {"--bogus", "info", "--json"}, 1, "unknown option --bogus; see peltactl --help");
    row("bad argument", {"--json", "-p", "@port", "fill", "purple"}, 1,
        "unknown colour \"purple\" (Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, or a code 0 to 7)");
    row("no such port", {"--json", "-p", "/dev/no-such-kit", "clear"}, 2,
        "cannot open the port /dev/no-such-kit: No such file or directory");
    // The short timeout keeps the row quick and comes back in the message.
    row("no answer", {"--json", "--timeout", "0.3", "-p", "@silent", "info"}, 3,
        "no answer from the kit on @silent within 0.3 s");
    // Here the board has already answered, so the port and the model stand beside the error.
    row("board kept its model", {"--json", "-p", "@odd", "model", "LS013B7DH05"}, 1,
        "the board kept the panel model XY000 instead of LS013B7DH05", {"port", "model"});
    // Only the file's name is required, as the message is searched for this text, not compared
    // whole.
    row("picture that is none", {"--json", "-p", "@port", "show", "@dir/notes.txt"}, 1, "notes.txt");
}

void TestPeltactlJson::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QStringList, otherKeys);

    // Two more kits beside the server: one is given no answers, the other answers `M` with a model
    // of its own whatever it was asked to become. Both must stay open until peltactl has finished.
    RawKit silent;
    RawKit odd({{'M', "display_model=XY000\n"}});
    QVERIFY(silent.isOpen() && odd.isOpen());
    arguments = expand(arguments);
    arguments.replaceInStrings(QStringLiteral("@silent"), silent.portName());
    arguments.replaceInStrings(QStringLiteral("@odd"), odd.portName());
    // The timeout message names the port, so the expected text needs the real name too.
    error.replace(QLatin1String("@silent"), silent.portName());

    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    const QJsonDocument document = documentOf(run.out);
    QVERIFY2(document.isObject(), run.out.constData());
    const QJsonObject object = document.object();
    QStringList keys = otherKeys + strings({"error", "exit_code"});
    // QJsonObject returns its keys sorted, so the expected list must be sorted as well: port,
    // model, error, exit_code becomes error, exit_code, model, port.
    keys.sort();
    QCOMPARE(object.keys(), keys);
    QCOMPARE(object.value(QLatin1String("exit_code")).toInt(), exitCode);
    const QString message = object.value(QLatin1String("error")).toString();
    QVERIFY2(message.contains(error), qPrintable(message));
    // The same words on standard error.
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(QStringLiteral("peltactl: ") + message), run.err.constData());
}

// A restore that went whole says so, unless asked to be quiet.
void TestPeltactlJson::restoreSaysWhatItDid_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("said");

    QTest::newRow("monochrome") << "LS027B7DH01" << false
                                << "Restored 9 factory pictures of LS027B7DH01 into slots 1-9; slide count 9, default "
                                   "slide delay 3.00 s, default LED current 20.0 mA. The board restarts and plays "
                                   "them; the connection ends.\n";
    QTest::newRow("colour") << "LPM027M128B" << false
                            << "Restored 10 factory pictures of LPM027M128B into slots 1-10; slide count 10, "
                               "default slide delay 3.00 s, default LED current 20.0 mA. The board restarts and "
                               "plays them; the connection ends.\n";
    // The restore itself is still carried out; just the closing words are expected to be absent.
    QTest::newRow("quiet") << "LS027B7DH01" << true << QString();
}

void TestPeltactlJson::restoreSaysWhatItDid()
{
    QFETCH(QString, model);
    QFETCH(bool, quiet);
    QFETCH(QString, said);

    QVERIFY(m_server->board()->setModelName(model));
    QStringList arguments = {QStringLiteral("-p"), m_server->portName(), QStringLiteral("restore"),
                             QStringLiteral("--yes")};
    if (quiet)
        arguments << QStringLiteral("-q");
    const PeltactlRun run = runPeltactl(arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromLocal8Bit(run.out), said);
    QCOMPARE(run.err, QByteArray());
    // The board may handle the last bytes only after peltactl has exited, so the count is polled
    // instead of read once. It also proves that the quiet run restarted the board.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->board()->resetCount(), 1, ArrivalTimeoutMs);
}

QTEST_GUILESS_MAIN(TestPeltactlJson)

#include "tst_peltactljson.moc"
