// The session against a simulated kit on a real pseudo-terminal: what it
// writes is compared with what the board received, what the board answers is
// checked in the session's signals and properties.

#include "sessionrig.h"
#include "wirebytes.h"

#include <QImage>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using SessionCall = std::function<void(TavikProtocol &)>;
// Test tables keep their cells in QVariant, so a std::function can be a column only once it is
// declared as a metatype. The declaration must stand outside any namespace and before
// commandBytes_data and commandBytes, which store and fetch it.
Q_DECLARE_METATYPE(SessionCall)

namespace {

// Generous: only ever reached when something is broken.
constexpr int ArrivalTimeoutMs = 20000;

// The tail is a C string and ends at its first zero byte, so binary data is added to the result
// instead, as in cmd("D") + stream.
QByteArray cmd(const char *tail)
{
    return Esc + tail;
}

// The order counts, as the tests compare these bytes in one piece. Of the seven commands the five
// queries bring one answer each and the clear and the recall bring none, which is why tests that
// reopen the port wait for exactly 5 values.
const QByteArray ConnectBurst = cmd("c") + cmd("?V") + cmd("?M") + cmd("?C") + cmd("?D") + cmd("?N") + cmd("L0,");

using Answer = SessionRig::Answer;
using Rig = SessionRig;

QImage solidImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

// Every test builds its own session, and its own simulated kit where it needs one, so nothing
// carries over from one test to the next and the order of the tests does not matter. A slot ending
// in _data fills the table for the slot of the same name, which then runs once for each row.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectBurst();

    void panelFromReportedModel_data();
    void panelFromReportedModel();
    void unknownModelChangesNothing();

    void answerLines_data();
    void answerLines();
    void lineInTwoPieces();
    void longLineAndGarbage();

    void openWhileOpen();
    void closeNeverOpened();
    void openMissingPort();
    void reconnectSameKit();

    void kitPulledOut_data();
    void kitPulledOut();
    void closeOrDeleteAfterKitPulled_data();
    void closeOrDeleteAfterKitPulled();

    void commandBytes_data();
    void commandBytes();
    void imageUpload_data();
    void imageUpload();
    void pictureReachesPanel_data();
    void pictureReachesPanel();
    void commandsWhileClosed();
};

// The spy on errorOccurred in kitPulledOut records the signal's argument, and for that the enum
// has to be known to the metatype system before the spy is made.
void TestSession::initTestCase()
{
    qRegisterMetaType<QSerialPort::SerialPortError>();
}

void TestSession::connectBurst()
{
    Rig rig;
    rig.board()->setFirmwareVersion(QStringLiteral("7.3 beta"));
    // Fed straight to the board before the session exists on the line, so the kit has values of
    // its own to report: 12500, 40 and 9 must come back as current, delay and slides. The log is
    // cleared next, or these bytes would stand in front of the burst.
    rig.board()->feed(cmd("!C12500,") + cmd("!D40,") + cmd("!N9,"));
    rig.board()->clearReceived();
    QVERIFY(rig.connectTo());

    QCOMPARE(rig.board()->received(), ConnectBurst);
    // The answers come in the order of the queries: ?V, ?M, ?C, ?D, ?N.
    const QList<Answer> expected = {
        {"version", "7.3 beta"}, {"display_model", "LS027B7DH01"},
        {"current", "12500"},    {"delay", "40"},
        {"slides", "9"},
    };
    QCOMPARE(rig.answers(), expected);
    QCOMPARE(rig.session.version(), QStringLiteral("7.3 beta"));
    QVERIFY(rig.session.isOpen());
    QCOMPARE(rig.lost.count(), 0);
}

void TestSession::panelFromReportedModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("isRGB");
    QTest::addColumn<bool>("isRotated180");
    QTest::addColumn<int>("maxSlots");

    QTest::newRow("400x240 mono") << QStringLiteral("LS027B7DH01") << 400 << 240 << false << false << 170;
    QTest::newRow("400x240 colour") << QStringLiteral("LPM027M128B") << 400 << 240 << true << false << 56;
    QTest::newRow("128x128 mono") << QStringLiteral("LS010B7DH04") << 128 << 128 << false << false << 512;
    QTest::newRow("128x128 colour") << QStringLiteral("LS013B7DH06") << 128 << 128 << true << false << 256;
    QTest::newRow("144x168 turned") << QStringLiteral("LS013B7DH05") << 144 << 168 << false << true << 512;
    QTest::newRow("336x536 mono") << QStringLiteral("LS032B7DD02") << 336 << 536 << false << false << 85;
}

void TestSession::panelFromReportedModel()
{
    QFETCH(QString, model);
    QFETCH(int, width);

    Rig rig;
    // A listener of the model answer already sees the new panel.
    int widthSeenByListener = -1;
    // Connected before the port is opened, so that it hears the first model answer. A session that
    // announced the model before switching panels would show its default width of 400 here, so
    // only the rows with another width, such as 128, can tell the difference; -1 would mean that
    // no model answer came.
    connect(&rig.session, &TavikProtocol::valueReceived, this, [&](const QByteArray &key) {
        if (key == "display_model")
            widthSeenByListener = rig.session.width();
    });
    QVERIFY(rig.connectTo(model));

    QCOMPARE(rig.session.modelName(), model);
    QCOMPARE(widthSeenByListener, width);
    QCOMPARE(rig.session.property("width").toInt(), width);
    // QTEST compares with the table's column of that name, which is why only the model and the
    // width are fetched above.
    QTEST(rig.session.property("height").toInt(), "height");
    QTEST(rig.session.property("isRGB").toBool(), "isRGB");
    QTEST(rig.session.isRotated180(), "isRotated180");
    QTEST(rig.session.property("max_slots").toInt(), "maxSlots");
}

// An unknown model name is still passed on as an answer, but name, size, colour and slots stay
// those of the last known model. The second line is the current model in lower case: names are
// matched with regard to case, so it counts as unknown too.
void TestSession::unknownModelChangesNothing()
{
    Rig rig;
    QVERIFY(rig.connectTo(QStringLiteral("LPM027M128B")));

    const QList<Answer> expected = {{"display_model", "LS999XYZ"}, {"display_model", "lpm027m128b"}};
    QCOMPARE(rig.answersTo("display_model=LS999XYZ\r\ndisplay_model=lpm027m128b\r\n"), expected);
    QCOMPARE(rig.session.modelName(), QStringLiteral("LPM027M128B"));
    QCOMPARE(rig.session.width(), 400);
    QCOMPARE(rig.session.height(), 240);
    QVERIFY(rig.session.isRGB());
    QCOMPARE(rig.session.maxSlots(), 56);
}

// The rules for a line: it ends at a line feed, holds exactly one '=', and loses the white space
// around key and value. A line that breaks them is dropped without a signal and without harm to
// its neighbours.
void TestSession::answerLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Answer>>("expected");

    QTest::newRow("several lines at once")
        << QByteArray("a=1\nb=2\r\nslides=3\n")
        << QList<Answer>{{"a", "1"}, {"b", "2"}, {"slides", "3"}};
    QTest::newRow("white space trimmed")
        << QByteArray("version = 1.2 \r\n") << QList<Answer>{{"version", "1.2"}};
    QTest::newRow("two separators dropped") << QByteArray("a=b=c\n") << QList<Answer>{};
    QTest::newRow("no separator dropped") << QByteArray("no separator\n") << QList<Answer>{};
    QTest::newRow("empty line dropped") << QByteArray("\n\r\n") << QList<Answer>{};
    // One separator is enough for a valid line, so an empty key with an empty value is reported,
    // not dropped.
    QTest::newRow("lone separator") << QByteArray("=\n") << QList<Answer>{{"", ""}};
    QTest::newRow("empty value") << QByteArray("delay=\r\n") << QList<Answer>{{"delay", ""}};
    QTest::newRow("good lines around bad ones")
        << QByteArray("x=1\na=b=c\nnothing\ny=2\n") << QList<Answer>{{"x", "1"}, {"y", "2"}};
    // Neither 0xff nor 0xfe is valid UTF-8. They must arrive as the bytes they are, so keys and
    // values may not take a detour through text.
    QTest::newRow("keys are case-sensitive bytes")
        << QByteArray("Version=9\n\xff=\xfe\n") << QList<Answer>{{"Version", "9"}, {"\xff", "\xfe"}};
}

void TestSession::answerLines()
{
    QFETCH(QByteArray, bytes);

    Rig rig;
    QVERIFY(rig.connectTo());
    QTEST(rig.answersTo(bytes), "expected");
    QVERIFY(rig.session.isOpen());
}

void TestSession::lineInTwoPieces()
{
    Rig rig;
    QVERIFY(rig.connectTo());
    rig.values.clear();
    QSerialPort *port = rig.port();
    QVERIFY(port);

    // Once the port has announced the first piece the session has read it,
    // and must still wait for the line's end.
    QSignalSpy arrived(port, &QSerialPort::readyRead);
    rig.server.sendRaw("version=2.");
    QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > 0, ArrivalTimeoutMs);
    // The first piece already has a key, a separator and the start of a value, so a session that
    // did not wait for the line feed would report "2." here.
    QCOMPARE(rig.values.count(), 0);

    rig.server.sendRaw("5-rc1\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(rig.values.count(), 1, ArrivalTimeoutMs);
    QCOMPARE(rig.answers().first(), Answer("version", "2.5-rc1"));
    QCOMPARE(rig.session.version(), QStringLiteral("2.5-rc1"));

    // Processed once: nothing of it is left over for the next line.
    QCOMPARE(rig.answersTo("slides=4\n"), QList<Answer>{Answer("slides", "4")});
}

void TestSession::longLineAndGarbage()
{
    Rig rig;
    QVERIFY(rig.connectTo());

    QByteArray garbage;
    // Leaves 254 byte values, zero and carriage return among them. Without '=' and line feed they
    // form a single line with no separator, which has to be dropped.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '=' && byte != '\n')
            garbage.append(char(byte));
    }
    // Three bad lines and a good one: 300000 bytes without a separator, the garbage, and 100000
    // separators. Only the last line may give an answer, which also shows that the session found
    // its way back to the start of a line.
    const QByteArray bytes = QByteArray(300000, 'x') + '\n' + garbage + '\n'
                             + QByteArray(100000, '=') + "\nversion=after\n";
    QCOMPARE(rig.answersTo(bytes), QList<Answer>{Answer("version", "after")});
    QCOMPARE(rig.session.version(), QStringLiteral("after"));

    // Still talking both ways.
    rig.board()->clearReceived();
    rig.session.getVersion();
    QCOMPARE(rig.receivedSoFar(), cmd("?V"));
    QVERIFY(rig.session.isOpen());
    QCOMPARE(rig.lost.count(), 0);
}

void TestSession::openWhileOpen()
{
    Rig rig;
    QVERIFY(rig.connectTo());
    // A second kit that is really there: if the session did switch ports, its connect burst would
    // show up in this board's log.
    PtyServer other;
    QVERIFY(other.start());
    rig.board()->clearReceived();

    // While a port is open, openPort returns true and leaves the connection alone, whatever name
    // it is given, even that of a port that does not exist.
    QVERIFY(rig.session.openPort(other.portName()));
    QVERIFY(rig.session.openPort(QStringLiteral("/dev/pelta-no-such-port")));

    // Nothing was sent, here or there, and the session still talks to its kit.
    QCOMPARE(rig.receivedSoFar(), QByteArray());
    QCOMPARE(other.board()->received(), QByteArray());
    QCOMPARE(rig.lost.count(), 0);
}

void TestSession::closeNeverOpened()
{
    TavikProtocol session;
    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    // closePort reports disconnected even when there was nothing to close. A failed openPort, in
    // openMissingPort, reports nothing.
    session.closePort();
    QCOMPARE(lost.count(), 1);
    QVERIFY(!session.isOpen());
}

void TestSession::openMissingPort()
{
    TavikProtocol session;
    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    QVERIFY(!session.openPort(QStringLiteral("/dev/pelta-no-such-port")));
    QVERIFY(!session.isOpen());
    QCOMPARE(lost.count(), 0);
    // The defaults of a fresh connection are in place.
    QCOMPARE(session.maxSlots(), 24);
    QCOMPARE(session.width(), 400);
    QCOMPARE(session.height(), 240);
    QVERIFY(!session.isRGB());
}

void TestSession::reconnectSameKit()
{
    Rig rig;
    QVERIFY(rig.connectTo(QStringLiteral("LS010B7DH04")));
    QCOMPARE(rig.session.maxSlots(), 512);
    rig.session.closePort();
    QCOMPARE(rig.lost.count(), 1);
    QVERIFY(!rig.session.isOpen());

    // With no port open on it for a while the kit keeps serving, and takes
    // the session back.
    QTest::qWait(200);
    rig.board()->clearReceived();
    // Cleared so that the wait for 5 values below counts the new answers only; those of the first
    // connection would satisfy it at once.
    rig.values.clear();
    QVERIFY(rig.session.openPort(rig.server.portName()));
    // Read before the event loop has run again, so no answer can have been handled yet: opening
    // has put the limit back from 512 to the default 24. The model answer then raises it to 512
    // again.
    QCOMPARE(rig.session.maxSlots(), 24);
    QTRY_COMPARE_WITH_TIMEOUT(rig.values.count(), 5, ArrivalTimeoutMs);
    QCOMPARE(rig.board()->received(), ConnectBurst);
    QCOMPARE(rig.session.maxSlots(), 512);
}

void TestSession::kitPulledOut_data()
{
    QTest::addColumn<int>("pendingImages");

    QTest::newRow("idle") << 0;
    QTest::newRow("while uploading") << 6;
}

void TestSession::kitPulledOut()
{
    QFETCH(int, pendingImages);

    Rig rig;
    QVERIFY(rig.connectTo(QStringLiteral("LPM027M128B")));
    // Kept from before the loss because it is looked at afterwards: the test relies on the port
    // object outliving the disconnection.
    QSerialPort *port = rig.port();
    QVERIFY(port);
    QSignalSpy errors(port, &QSerialPort::errorOccurred);

    const QImage image = solidImage(400, 240, qRgb(255, 0, 0));
    for (int i = 0; i < pendingImages; ++i)
        rig.session.sendImage(&image);
    // The test does not return to the event loop between queueing the pictures and hanging up, so
    // in the uploading row the loss meets a session with work in hand.
    rig.server.hangUp();

    QTRY_COMPARE_WITH_TIMEOUT(rig.lost.count(), 1, ArrivalTimeoutMs);
    QVERIFY(!rig.session.isOpen());
    QVERIFY(!port->isOpen());

    // A port left open on a dead terminal would go on reporting errors.
    const int errorsAtLoss = errors.count();
    // Lets the event loop run, so that a second loss or further port errors would have time to
    // arrive and be counted.
    QTest::qWait(300);
    QCOMPARE(rig.lost.count(), 1);
    QCOMPARE(errors.count(), errorsAtLoss);
    QVERIFY(!rig.session.isOpen());

    // The kit comes back on a new terminal, and the session can open it.
    QVERIFY(rig.server.start());
    rig.board()->clearReceived();
    rig.values.clear();
    // The port name is asked for again, since the terminal is a new one and the old name may no
    // longer be right.
    QVERIFY(rig.session.openPort(rig.server.portName()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.values.count(), 5, ArrivalTimeoutMs);
    QCOMPARE(rig.board()->received(), ConnectBurst);
}

void TestSession::closeOrDeleteAfterKitPulled_data()
{
    QTest::addColumn<bool>("deleteSession");
    QTest::addColumn<int>("expectedSignals");

    // The kit vanishes while uploads are still queued, before the session noticed.
    QTest::newRow("closePort reports once") << false << 1;
    QTest::newRow("deleting reports nothing") << true << 0;
}

void TestSession::closeOrDeleteAfterKitPulled()
{
    QFETCH(bool, deleteSession);
    QFETCH(int, expectedSignals);

    PtyServer server;
    QVERIFY(server.board()->setModelName(QStringLiteral("LPM027M128B")));
    QVERIFY(server.start());
    // On the heap and without the rig, because the session in a rig is a member and cannot be
    // deleted on its own, as one row demands.
    auto *session = new TavikProtocol;
    QSignalSpy values(session, &TavikProtocol::valueReceived);
    QSignalSpy lost(session, &TavikProtocol::disconnected);
    QVERIFY(session->openPort(server.portName()));
    QTRY_COMPARE_WITH_TIMEOUT(values.count(), 5, ArrivalTimeoutMs);

    const QImage image = solidImage(400, 240, qRgb(0, 0, 255));
    for (int i = 0; i < 6; ++i)
        session->sendImage(&image);
    server.hangUp();

    if (deleteSession) {
        delete session;
        // The spy outlives the session and keeps its count, so a signal sent from the destructor
        // would be seen here. The return then keeps the rest of the test away from the deleted
        // session.
        QCOMPARE(lost.count(), expectedSignals);
        return;
    }
    session->closePort();
    QCOMPARE(lost.count(), expectedSignals);
    QVERIFY(!session->isOpen());
    // The session may still learn of the vanished kit in the event loop. That must not turn into a
    // second report after the one from closePort.
    QTest::qWait(100);
    QCOMPARE(lost.count(), expectedSignals);
    delete session;
}

void TestSession::commandBytes_data()
{
    QTest::addColumn<SessionCall>("call");
    QTest::addColumn<QByteArray>("bytes");

    // On a 400x240 monochrome panel: 170 slots.
    auto row = [](const char *name, SessionCall call, const QByteArray &bytes) {
        QTest::newRow(name) << call << bytes;
    };
    // The two LED switches are single bytes with no Esc in front, unlike the other commands in
    // this table.
    row("LED on", [](TavikProtocol &s) { s.turnLEDOn(); }, QByteArray("\x0e"));
    row("LED off", [](TavikProtocol &s) { s.turnLEDOff(); }, QByteArray("\x0f"));
    row("version", [](TavikProtocol &s) { s.getVersion(); }, cmd("?V"));
    row("model?", [](TavikProtocol &s) { s.getModel(); }, cmd("?M"));
    row("default current?", [](TavikProtocol &s) { s.getDefaultCurrent(); }, cmd("?C"));
    row("default delay?", [](TavikProtocol &s) { s.getDefaultDelay(); }, cmd("?D"));
    row("slides?", [](TavikProtocol &s) { s.getSlideCount(); }, cmd("?N"));
    row("clear", [](TavikProtocol &s) { s.clearScreen(); }, cmd("c"));
    // The current goes out multiplied by 1000 and is held between 1000 and 25000: 12.3 gives
    // 12300, 0.5 would give 500 and is raised to 1000, 30.0 would give 30000 and is cut to 25000.
    row("live current", [](TavikProtocol &s) { s.setLEDCurrent(12.3); }, cmd("B12300,"));
    row("live current low", [](TavikProtocol &s) { s.setLEDCurrent(0.5); }, cmd("B1000,"));
    row("live current high", [](TavikProtocol &s) { s.setLEDCurrent(30.0); }, cmd("B25000,"));
    row("default current", [](TavikProtocol &s) { s.setDefaultCurrent(20.0); }, cmd("!C20000,"));
    row("default current low", [](TavikProtocol &s) { s.setDefaultCurrent(0.0); }, cmd("!C1000,"));
    // The delay is held between 1 and 255, so 0 becomes 1 and 300 becomes 255.
    row("delay", [](TavikProtocol &s) { s.setDefaultDelay(150); }, cmd("!D150,"));
    row("delay low", [](TavikProtocol &s) { s.setDefaultDelay(0); }, cmd("!D1,"));
    row("delay high", [](TavikProtocol &s) { s.setDefaultDelay(300); }, cmd("!D255,"));
    row("slides", [](TavikProtocol &s) { s.setSlideCount(12); }, cmd("!N12,"));
    row("slides low", [](TavikProtocol &s) { s.setSlideCount(0); }, cmd("!N1,"));
    // The count stops one below the number of slots, so 170 is sent as 169.
    row("slides at max_slots", [](TavikProtocol &s) { s.setSlideCount(170); }, cmd("!N169,"));
    // Slots are numbered from 0, so the last of 170 is 169. Numbers outside are moved to the
    // nearest end, for storing and recalling alike: -3 becomes 0 and 500 becomes 169.
    row("store", [](TavikProtocol &s) { s.storeScreen(7); }, cmd("W7,"));
    row("store negative", [](TavikProtocol &s) { s.storeScreen(-3); }, cmd("W0,"));
    row("store last", [](TavikProtocol &s) { s.storeScreen(169); }, cmd("W169,"));
    row("store past max_slots", [](TavikProtocol &s) { s.storeScreen(500); }, cmd("W169,"));
    row("recall", [](TavikProtocol &s) { s.recallScreen(42); }, cmd("L42,"));
    row("recall negative", [](TavikProtocol &s) { s.recallScreen(-1); }, cmd("L0,"));
    row("recall at max_slots", [](TavikProtocol &s) { s.recallScreen(170); }, cmd("L169,"));
    row("fill", [](TavikProtocol &s) { s.fillScreen(QStringLiteral("Cyan")); }, cmd("F6,"));
    row("fill black", [](TavikProtocol &s) { s.fillScreen(QStringLiteral("Black")); }, cmd("F0,"));
    // Colour names must match exactly, case included. An unknown one sends nothing at all, as does
    // the unknown model below, whose name differs from a real one only by the space at its end.
    row("fill unknown colour", [](TavikProtocol &s) { s.fillScreen(QStringLiteral("cyan")); }, QByteArray());
    // The query follows the change at once, so the session learns the new panel from the kit's own
    // answer.
    row("set model", [](TavikProtocol &s) { s.setModel(QStringLiteral("LS013B7DH06")); }, cmd("!M4,") + cmd("?M"));
    row("set model 12", [](TavikProtocol &s) { s.setModel(QStringLiteral("LS018B7DH02")); }, cmd("!M12,") + cmd("?M"));
    row("set model unknown", [](TavikProtocol &s) { s.setModel(QStringLiteral("LS027B7DH01 ")); }, QByteArray());
}

void TestSession::commandBytes()
{
    QFETCH(SessionCall, call);
    QFETCH(QByteArray, bytes);

    Rig rig;
    QVERIFY(rig.connectTo());
    // The limits expected in the table hold for 170 slots only. Should this fail, the rows on
    // slides, store and recall mean nothing.
    QCOMPARE(rig.session.maxSlots(), 170);
    rig.board()->clearReceived();

    call(rig.session);
    QCOMPARE(rig.receivedSoFar(), bytes);
    QCOMPARE(rig.board()->skippedBytes(), qint64(0));
}

void TestSession::imageUpload_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("images");

    QTest::newRow("400x240 mono") << QStringLiteral("LS027B7DH01") << 1;
    QTest::newRow("128x128 colour") << QStringLiteral("LS013B7DH06") << 1;
    QTest::newRow("336x536 mono") << QStringLiteral("LS032B7DD02") << 1;
    // Far more than a terminal holds at once: the kit must keep reading.
    QTest::newRow("400x240 colour, several") << QStringLiteral("LPM027M128B") << 5;
}

void TestSession::imageUpload()
{
    QFETCH(QString, model);
    QFETCH(int, images);

    Rig rig;
    QVERIFY(rig.connectTo(model));
    const ModelInfo panel = modelCatalog.value(model);
    QImage image = solidImage(panel.width, panel.height, qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(0, 0, 255));
    // The expected stream comes from the session's own encoder, so this test proves the framing,
    // the length and the order of the bytes, not that the picture is right. That is left to
    // pictureReachesPanel.
    const QByteArray stream = rig.session.encodeImage(image);
    QCOMPARE(stream.size(), panel.bytesPerImage());
    rig.board()->clearReceived();

    QByteArray expected;
    for (int i = 0; i < images; ++i) {
        rig.session.sendImage(&image);
        expected += cmd("c") + cmd("D") + stream;
    }

    // The marker after the pictures takes effect only if the board took every
    // picture at the length the session sent.
    QCOMPARE(rig.receivedSoFar(), expected);
    QCOMPARE(rig.board()->defaultDelay(), SessionRig::MarkerDelay);
    QVERIFY(!rig.board()->isReceivingImage());
    QCOMPARE(rig.board()->skippedBytes(), qint64(0));
}

void TestSession::pictureReachesPanel_data()
{
    QTest::addColumn<QString>("model");

    QTest::newRow("400x240 mono") << QStringLiteral("LS027B7DH01");
    QTest::newRow("128x128 colour") << QStringLiteral("LS013B7DH06");
    QTest::newRow("400x240 colour") << QStringLiteral("LPM027M128B");
}

// A picture of the panel's size and orientation in nothing but the panel's
// own colours passes the encoder unchanged, so the board must show it pixel
// for pixel: the encoder and the board agree on line and bit order.
void TestSession::pictureReachesPanel()
{
    QFETCH(QString, model);

    Rig rig;
    QVERIFY(rig.connectTo(model));
    const ModelInfo panel = modelCatalog.value(model);
    QImage picture(panel.width, panel.height, QImage::Format_RGB888);
    for (int y = 0; y < panel.height; ++y) {
        for (int x = 0; x < panel.width; ++x) {
            const int code = panel.isRGB ? (x + 3 * y + x / 8) % 8 : ((x * 7 + y * 3) % 5 == 0 ? 7 : 0);
            picture.setPixel(x, y, qRgb(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0));
        }
    }

    rig.session.sendImage(&picture);
    // Called for its wait alone, the bytes are not needed: the screen may be compared only after
    // the board has taken the whole picture.
    rig.receivedSoFar();
    QCOMPARE(rig.board()->screen(), picture);
}

void TestSession::commandsWhileClosed()
{
    const QImage image = solidImage(400, 240, qRgb(255, 255, 255));
    auto callEverything = [&image](TavikProtocol &session) {
        session.turnLEDOn();
        session.turnLEDOff();
        session.setLEDCurrent(5.0);
        session.getVersion();
        session.clearScreen();
        session.sendImage(&image);
        session.getModel();
        session.recallScreen(1);
        session.storeScreen(1);
        session.setSlideCount(3);
        session.factoryReset();
        session.getDefaultCurrent();
        session.getDefaultDelay();
        session.getSlideCount();
        session.setDefaultCurrent(5.0);
        session.setDefaultDelay(10);
        session.fillScreen(QStringLiteral("Red"));
        session.setModel(QStringLiteral("LPM027M128B"));
    };

    // Two ways of being closed are tried, a session that never had a port and one that has closed
    // its port. In both the commands must return without opening anything.
    TavikProtocol neverOpened;
    callEverything(neverOpened);
    QVERIFY(!neverOpened.isOpen());

    Rig rig;
    QVERIFY(rig.connectTo());
    rig.session.closePort();
    callEverything(rig.session);
    QVERIFY(!rig.session.isOpen());
    // The one report is from closePort above; commands given to a closed session do not report a
    // loss again.
    QCOMPARE(rig.lost.count(), 1);

    // Nothing was kept back for later: reopening sends the connect burst only.
    rig.board()->clearReceived();
    QVERIFY(rig.session.openPort(rig.server.portName()));
    QCOMPARE(rig.receivedSoFar(), ConnectBurst);
}

// Provides an application object with an event loop, which the port's signals and the waiting
// macros need, but no GUI; QImage works without one.
QTEST_GUILESS_MAIN(TestSession)

#include "tst_session.moc"
