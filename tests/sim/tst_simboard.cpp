/*
 * Drives a simulated display board with raw command bytes and checks its answers, screen, stored
 * slots and counters. Bytes go in through feed(), which returns the answers directly; unfinished
 * commands are kept between calls, so several tests cut the input at awkward places. A clear is
 * held back until later bytes show whether an upload follows, or until some time has passed, which
 * is why some tests wait in the event loop. Expected upload pictures come from a separate
 * pixel-by-pixel reading of the stream, while factory pictures are compared through the encoder
 * and decoder.
 */
#include "factoryimages.h"
#include "imageencoder.h"
#include "panelstream.h"
#include "picturereader.h"
#include "simboard.h"
#include "wirebytes.h"

#include <QDir>

#include <QSignalSpy>
#include <QtTest>

#include <utility>

namespace {

// Puts the escape byte before the rest of a command. An empty tail gives a lone escape, which the
// split tests use as the first half of a command.
QByteArray cmd(const char *tail)
{
    return Esc + tail;
}

// QImage's comparison also looks at the format, so the pictures built here must be RGB888 like the
// board's screen, or equal colours would still compare as different.
QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Takes the size from the board's current panel, so call it after a model switch, not before.
QImage solidScreen(const SimBoard &board, QRgb colour)
{
    return solid(board.model().width, board.model().height, colour);
}

// The picture an upload stream stands for, read pixel by pixel straight from
// the stream's layout: bit x % 8 of byte x / 8 on a monochrome line; on a
// colour line, bit 3 * (x % 8) + c of the 24 bits (least significant byte
// first) of group x / 8, c being 0 red, 1 green, 2 blue.
QImage pictureOf(const QByteArray &stream, const ModelInfo &panel)
{
    // The layout is worked out here without the encoder or decoder, so an error in those can't
    // cancel itself out in the comparison.
    QImage image(panel.width, panel.height, QImage::Format_RGB888);
    const int lineBytes = panel.bytesPerLine();
    // Reads one bit, counted from the least significant, at a byte position within line y.
    auto bit = [&](int y, int byteInLine, int bitInByte) {
        return (uchar(stream.at(y * lineBytes + byteInLine)) >> bitInByte) & 1;
    };
    for (int y = 0; y < panel.height; ++y) {
        for (int x = 0; x < panel.width; ++x) {
            if (panel.isRGB) {
                int channel[3];
                for (int c = 0; c < 3; ++c) {
                    // Eight pixels of three bits fill three bytes. For x = 10 and blue, the group
                    // is 1 and the bit 3 * 2 + 2 = 8, so it is bit 0 of byte 3 * 1 + 1 = 4 in the
                    // line.
                    const int bitInGroup = 3 * (x % 8) + c;
                    channel[c] = bit(y, 3 * (x / 8) + bitInGroup / 8, bitInGroup % 8) ? 255 : 0;
                }
                image.setPixel(x, y, qRgb(channel[0], channel[1], channel[2]));
            } else {
                // One stored bit sets the three channels together, so a monochrome pixel becomes
                // pure black or pure white.
                const int level = bit(y, x / 8, x % 8) ? 255 : 0;
                image.setPixel(x, y, qRgb(level, level, level));
            }
        }
    }
    return image;
}

// A stream in which every byte value turns up, command bytes included.
QByteArray patternStream(int size)
{
    QByteArray stream(size, Qt::Uninitialized);
    // 37 is odd, so 256 steps in a row run through 256 different values. i / 256 shifts the
    // following block by one: index 0 gives 11, index 256 gives 12, so neighbouring blocks differ
    // and a misplaced block would show.
    for (int i = 0; i < size; ++i)
        stream[i] = char((i * 37 + i / 256 + 11) & 0xff);
    return stream;
}

} // namespace

// Test slots with a partner ending in _data run once per row of its table. The tests build their
// own boards, so no setting, slot or half-received command passes from one to the next.
class TestSimBoard : public QObject
{
    Q_OBJECT

private slots:
    void startsAsDocumented();

    void queries_data();
    void queries();

    void settings_data();
    void settings();

    void fill_data();
    void fill();
    void clear();
    void uploadAfterClearKeepsOldPicture_data();
    void uploadAfterClearKeepsOldPicture();
    void clearWithoutUpload_data();
    void clearWithoutUpload();

    void storeAndRecall();
    void slotsOutOfRange_data();
    void slotsOutOfRange();

    void modelSwitch_data();
    void modelSwitch();

    void skipsGarbage_data();
    void skipsGarbage();

    void uploadBitOrder_data();
    void uploadBitOrder();
    void uploadSplitAnywhere_data();
    void uploadSplitAnywhere();

    void reset();
    void receivedLog();

    void commandInWords_data();
    void commandInWords();
    void powerUp_data();
    void powerUp();
    void factoryPictures_data();
    void factoryPictures();
};

// Pins the state of a new board, which later expectations build on: the tables below repeat 20000,
// 150 and one slide as the values of settings left alone.
void TestSimBoard::startsAsDocumented()
{
    SimBoard board;
    QCOMPARE(board.modelName(), QStringLiteral("LS027B7DH01"));
    QCOMPARE(board.screen().size(), QSize(400, 240));
    QCOMPARE(board.screen(), solidScreen(board, qRgb(0, 0, 0)));
    QCOMPARE(board.slotCount(), 170);
    QCOMPARE(board.firmwareVersion(), QStringLiteral("1.0-sim"));
    QCOMPARE(board.defaultCurrent(), 20000);
    QCOMPARE(board.defaultDelay(), 150);
    QCOMPARE(board.slideCount(), 1);
    QVERIFY(!board.isLedOn());
}

// Rows with a setting in front of the query show that the answer reports the present value, not
// the initial one.
void TestSimBoard::queries_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("version") << cmd("?V") << QByteArray("version=1.0-sim\r\n");
    QTest::newRow("model") << cmd("?M") << QByteArray("display_model=LS027B7DH01\r\n");
    QTest::newRow("current") << cmd("?C") << QByteArray("current=20000\r\n");
    QTest::newRow("delay") << cmd("?D") << QByteArray("delay=150\r\n");
    QTest::newRow("slides") << cmd("?N") << QByteArray("slides=1\r\n");
    QTest::newRow("default current set")
        << cmd("!C12345,") + cmd("?C") << QByteArray("current=12345\r\n");
    // There are two currents: B changes the one in use, !C the default. ?C reports the default, so
    // 5000 must not appear.
    QTest::newRow("live current is not the default")
        << cmd("B5000,") + cmd("?C") << QByteArray("current=20000\r\n");
    QTest::newRow("delay set") << cmd("!D7,") + cmd("?D") << QByteArray("delay=7\r\n");
    QTest::newRow("slides set") << cmd("!N42,") + cmd("?N") << QByteArray("slides=42\r\n");
    QTest::newRow("negative stored as sent") << cmd("!N-3,") + cmd("?N") << QByteArray("slides=-3\r\n");
    QTest::newRow("model switched")
        << cmd("!M9,") + cmd("?M") << QByteArray("display_model=LPM027M128B\r\n");
    // Several answers from one read are joined in the order of their queries, with nothing between
    // them but their own line ends.
    QTest::newRow("answers in order")
        << cmd("?N") + cmd("?V") + cmd("?D")
        << QByteArray("slides=1\r\nversion=1.0-sim\r\ndelay=150\r\n");
    QTest::newRow("no answer to settings") << cmd("!C1000,") + cmd("B1000,") << QByteArray();
}

// No waiting is needed, because feed() returns the answers to the bytes it was just given. The
// zero count of skipped bytes shows that the whole input was understood.
void TestSimBoard::queries()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, answer);

    SimBoard board;
    QCOMPARE(board.feed(input), answer);
    QCOMPARE(board.skippedBytes(), qint64(0));
}

// A row lists the complete set of settings, not just the one it changes, so a command that also
// touches a neighbour fails.
void TestSimBoard::settings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ledOn");
    QTest::addColumn<int>("liveCurrent");
    QTest::addColumn<int>("defaultCurrent");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("slides");

    QTest::newRow("nothing") << QByteArray() << false << 20000 << 20000 << 150 << 1;
    QTest::newRow("LED on") << QByteArray("\x0e") << true << 20000 << 20000 << 150 << 1;
    QTest::newRow("LED on, off") << QByteArray("\x0e\x0f") << false << 20000 << 20000 << 150 << 1;
    QTest::newRow("live current") << cmd("B12300,") << false << 12300 << 20000 << 150 << 1;
    QTest::newRow("default current") << cmd("!C1000,") << false << 20000 << 1000 << 150 << 1;
    QTest::newRow("delay") << cmd("!D255,") << false << 20000 << 20000 << 255 << 1;
    QTest::newRow("slides") << cmd("!N169,") << false << 20000 << 20000 << 150 << 169;
    // Numbers are kept as sent, even negative ones and the largest a 32-bit int can hold. A number
    // that doesn't fit an int is a different case: skipsGarbage() has it dropped.
    QTest::newRow("no clamping")
        << cmd("B-5,") + cmd("!C999999,") + cmd("!D0,") + cmd("!N2147483647,")
        << false << -5 << 999999 << 0 << 2147483647;
    QTest::newRow("last one wins")
        << cmd("B1000,") + QByteArray("\x0e") + cmd("B2000,") << true << 2000 << 20000 << 150 << 1;
}

// QTEST compares with the named column of the current row, which therefore needs no QFETCH.
void TestSimBoard::settings()
{
    QFETCH(QByteArray, input);

    SimBoard board;
    QCOMPARE(board.feed(input), QByteArray());
    QTEST(board.isLedOn(), "ledOn");
    QTEST(board.liveCurrent(), "liveCurrent");
    QTEST(board.defaultCurrent(), "defaultCurrent");
    QTEST(board.defaultDelay(), "delay");
    QTEST(board.slideCount(), "slides");
    // The two counters differ: skippedBytes() counts bytes that form no command, ignoredCommands()
    // counts well-formed commands whose number is of no use. "B," adds three to the first, "W170,"
    // one to the second.
    QCOMPARE(board.skippedBytes(), qint64(0));
    QCOMPARE(board.ignoredCommands(), 0);
}

// The colour code is a sum of bits: 1 red, 2 green, 4 blue. Yellow is 1 + 2 = 3 and white 1 + 2 +
// 4 = 7.
void TestSimBoard::fill_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("code");
    QTest::addColumn<QRgb>("colour");

    const QString colour = QStringLiteral("LPM027M128B");
    QTest::newRow("colour black") << colour << 0 << qRgb(0, 0, 0);
    QTest::newRow("colour red") << colour << 1 << qRgb(255, 0, 0);
    QTest::newRow("colour green") << colour << 2 << qRgb(0, 255, 0);
    QTest::newRow("colour yellow") << colour << 3 << qRgb(255, 255, 0);
    QTest::newRow("colour blue") << colour << 4 << qRgb(0, 0, 255);
    QTest::newRow("colour magenta") << colour << 5 << qRgb(255, 0, 255);
    QTest::newRow("colour cyan") << colour << 6 << qRgb(0, 255, 255);
    QTest::newRow("colour white") << colour << 7 << qRgb(255, 255, 255);

    // A monochrome pixel is lit by any colour but black.
    const QString mono = QStringLiteral("LS027B7DH01");
    QTest::newRow("mono black") << mono << 0 << qRgb(0, 0, 0);
    QTest::newRow("mono red") << mono << 1 << qRgb(255, 255, 255);
    QTest::newRow("mono blue") << mono << 4 << qRgb(255, 255, 255);
    QTest::newRow("mono white") << mono << 7 << qRgb(255, 255, 255);
}

void TestSimBoard::fill()
{
    QFETCH(QString, model);
    QFETCH(int, code);
    QFETCH(QRgb, colour);

    SimBoard board;
    QVERIFY(board.setModelName(model));
    // Start from the opposite of the expected screen, so that a fill that does
    // nothing shows.
    board.feed(cmd(colour == qRgb(0, 0, 0) ? "F7," : "F0,"));
    // Attached after the preparing fill, so that the count below covers the tested fill alone.
    QSignalSpy changed(&board, &SimBoard::screenChanged);

    board.feed(cmd("F") + QByteArray::number(code) + ',');
    QCOMPARE(board.screen(), solidScreen(board, colour));
    QCOMPARE(changed.count(), 1);
}

// Covers a clear with nothing after it, where the passing of time alone decides that no upload is
// coming.
void TestSimBoard::clear()
{
    SimBoard board;
    board.feed(cmd("F7,"));
    // The screen is not yet black when this returns, so the check that follows has to poll while
    // events are processed.
    board.feed(cmd("c"));
    // Once it is clear that no upload follows.
    QTRY_COMPARE(board.screen(), solidScreen(board, qRgb(0, 0, 0)));

    // Codes outside the three bits are not a colour: the screen stays.
    board.feed(cmd("F7,") + cmd("F8,") + cmd("F-1,"));
    // F7 takes effect and the two commands after it are counted as ignored, which makes two.
    QCOMPARE(board.screen(), solidScreen(board, qRgb(255, 255, 255)));
    QCOMPARE(board.ignoredCommands(), 2);
}

// The last read of a row must end with a complete stream, because the test takes the expected
// picture from its last 12000 bytes.
void TestSimBoard::uploadAfterClearKeepsOldPicture_data()
{
    QTest::addColumn<QByteArrayList>("reads");

    // 400 pixels a line are 50 bytes, times 240 lines: 12000 bytes for the default panel.
    const QByteArray stream = patternStream(modelCatalog.value(QStringLiteral("LS027B7DH01")).bytesPerImage());
    QTest::newRow("one read") << QByteArrayList{cmd("c") + cmd("D") + stream};
    QTest::newRow("clear in a read of its own") << QByteArrayList{cmd("c"), cmd("D") + stream};
    QTest::newRow("split inside the upload's escape")
        << QByteArrayList{cmd("c") + Esc, QByteArray("D") + stream};
    QTest::newRow("split after the header") << QByteArrayList{cmd("c") + cmd("D"), stream};
    // The command bytes come singly; the stream then follows in one piece.
    QTest::newRow("byte by byte") << QByteArrayList{cmd(""), "c", cmd(""), "D", stream};
    QTest::newRow("after a command in the same read")
        << QByteArrayList{QByteArray("\x0e") + cmd("c"), cmd("D") + stream};
    // The second clear arrives in the read that completes the first picture. Both uploads carry
    // the same stream, so the screens seen on the way must equal the one expected picture.
    QTest::newRow("two pictures in a row")
        << QByteArrayList{cmd("c") + cmd("D") + stream.left(100), stream.mid(100) + cmd("c"),
                          cmd("D") + stream};
}

// "\ec\eD" starts an upload: until the new picture is complete the screen
// shows the old one, never the black of the clear, however the reads split.
void TestSimBoard::uploadAfterClearKeepsOldPicture()
{
    QFETCH(QByteArrayList, reads);

    SimBoard board;
    // Makes the old picture white, so that a black screen can't be anything but the clear showing
    // through.
    board.feed(cmd("F7,"));
    const QImage white = board.screen();
    const QImage black = solidScreen(board, qRgb(0, 0, 0));
    QList<QImage> shown;
    // Records the screen at the moment of the signal, so even a black that is replaced within the
    // same feed() call would be caught. Connecting after the fill keeps the white screen out of
    // the list.
    connect(&board, &SimBoard::screenChanged, &board, [&] { shown << board.screen(); });

    for (const QByteArray &read : reads) {
        board.feed(read);
        // Looks between reads too, where the old picture must still stand while the upload is
        // unfinished.
        QVERIFY(board.screen() != black);
    }
    const QImage picture = pictureOf(reads.last().right(board.model().bytesPerImage()), board.model());
    QCOMPARE(board.screen(), picture);
    QVERIFY(!shown.isEmpty());
    for (const QImage &screen : std::as_const(shown))
        QVERIFY(screen == picture);
    QCOMPARE(board.lastCommand(), QStringLiteral("upload 12000 bytes"));
    // Nothing is left to clear later.
    QTest::qWait(2 * SimBoard::LoneClearMs);
    QCOMPARE(board.screen(), picture);
    // Guards the test itself: if the pattern gave a white picture, the checks above could not tell
    // old from new.
    QVERIFY(white != picture);
}

// These rows differ in what settles the held-back clear: a following command in the same read, one
// in the next read, or one whose escape arrives ahead of its letter.
void TestSimBoard::clearWithoutUpload_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("a query follows") << QByteArrayList{cmd("c") + cmd("?N")} << QByteArray("slides=1\r\n");
    QTest::newRow("a query in the next read") << QByteArrayList{cmd("c"), cmd("?N")} << QByteArray("slides=1\r\n");
    // The escape could still begin an upload, so the clear stays open after the first read; the
    // question mark in the second decides it.
    QTest::newRow("an escape, then a query") << QByteArrayList{cmd("c") + Esc, QByteArray("?N")}
                                             << QByteArray("slides=1\r\n");
    QTest::newRow("LED on follows") << QByteArrayList{cmd("c") + "\x0e"} << QByteArray();
    // The second clear settles the first, and the query settles the second.
    QTest::newRow("another clear") << QByteArrayList{cmd("c") + cmd("c") + cmd("?N")}
                                   << QByteArray("slides=1\r\n");
}

// A clear that no upload follows shows before the next command takes effect.
void TestSimBoard::clearWithoutUpload()
{
    QFETCH(QByteArrayList, reads);

    SimBoard board;
    board.feed(cmd("F7,"));
    QByteArray answer;
    for (const QByteArray &read : reads)
        answer += board.feed(read);
    QTEST(answer, "answer");
    // Checked without waiting: the command after the clear must have brought it out, not the
    // passing of time.
    QCOMPARE(board.screen(), solidScreen(board, qRgb(0, 0, 0)));
    QCOMPARE(board.skippedBytes(), qint64(0));

    // A fill right after the clear is what stays.
    board.feed(cmd("F7,") + cmd("c") + cmd("F1,"));
    // The default panel is monochrome, so the red fill shows as white.
    QCOMPARE(board.screen(), solidScreen(board, qRgb(255, 255, 255)));
    // A clear still pending at this point would turn the screen black during the wait.
    QTest::qWait(2 * SimBoard::LoneClearMs);
    QCOMPARE(board.screen(), solidScreen(board, qRgb(255, 255, 255)));
}

// Uses a colour panel, where red and blue fills give two contents that can be told apart; on a
// monochrome panel both would be white.
void TestSimBoard::storeAndRecall()
{
    SimBoard board;
    QVERIFY(board.setModelName(QStringLiteral("LPM027M128B")));
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb black = qRgb(0, 0, 0);

    // Commands in one read take effect in order: red goes to slot 3 before the screen turns blue
    // for slot 55, which is the last of this panel's 56.
    board.feed(cmd("F1,") + cmd("W3,") + cmd("F4,") + cmd("W55,"));
    // The slot keeps what the screen showed then, not what it shows now.
    QCOMPARE(board.slotImage(3), solidScreen(board, red));
    QCOMPARE(board.slotImage(55), solidScreen(board, blue));

    // The recall both settles the clear and replaces its black, so red afterwards comes from the
    // slot and not from the earlier fill.
    board.feed(cmd("c") + cmd("L3,"));
    QCOMPARE(board.screen(), solidScreen(board, red));
    board.feed(cmd("L55,"));
    QCOMPARE(board.screen(), solidScreen(board, blue));
    // Changing the recalled screen leaves the slot alone.
    board.feed(cmd("c"));
    QCOMPARE(board.slotImage(55), solidScreen(board, blue));

    // A slot never written shows black.
    board.feed(cmd("F1,") + cmd("L4,"));
    QCOMPARE(board.screen(), solidScreen(board, black));

    // Storing over a slot replaces it.
    board.feed(cmd("F4,") + cmd("W3,") + cmd("c") + cmd("L3,"));
    QCOMPARE(board.screen(), solidScreen(board, blue));
    QCOMPARE(board.ignoredCommands(), 0);
}

// Slots count from 0, so the first invalid number equals the slot count: 170 on the monochrome
// panel, 56 on the colour one.
void TestSimBoard::slotsOutOfRange_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("store past the last slot") << QStringLiteral("LS027B7DH01") << cmd("W170,");
    QTest::newRow("recall past the last slot") << QStringLiteral("LS027B7DH01") << cmd("L170,");
    QTest::newRow("recall colour past the last slot") << QStringLiteral("LPM027M128B") << cmd("L56,");
    QTest::newRow("store negative") << QStringLiteral("LS027B7DH01") << cmd("W-1,");
    QTest::newRow("recall negative") << QStringLiteral("LS027B7DH01") << cmd("L-1,");
}

void TestSimBoard::slotsOutOfRange()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, command);

    SimBoard board;
    QVERIFY(board.setModelName(model));
    // An unwritten slot recalls as black, so a recall wrongly carried out would be visible against
    // white.
    board.feed(cmd("F7,"));
    const QImage before = board.screen();

    // The query after the bad command must still be answered, which shows that the whole command
    // was consumed and the reader is not out of step.
    QCOMPARE(board.feed(command + cmd("?N")), QByteArray("slides=1\r\n"));
    QCOMPARE(board.screen(), before);
    QCOMPARE(board.ignoredCommands(), 1);
    QCOMPARE(board.skippedBytes(), qint64(0));
    // The last slot itself is fine.
    board.feed(cmd("W") + QByteArray::number(board.slotCount() - 1) + ',');
    QCOMPARE(board.ignoredCommands(), 1);
}

// The slot count depends on the panel: 128 x 128 has 512 slots in monochrome and 256 in colour. A
// size is given as the screen shows it, width first.
void TestSimBoard::modelSwitch_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("slots");

    QTest::newRow("0") << 0 << QStringLiteral("LS012B7DH02") << QSize(240, 240) << 256;
    QTest::newRow("1") << 1 << QStringLiteral("LS010B7DH04") << QSize(128, 128) << 512;
    QTest::newRow("3 turned") << 3 << QStringLiteral("LS013B7DH05") << QSize(144, 168) << 512;
    QTest::newRow("4 colour") << 4 << QStringLiteral("LS013B7DH06") << QSize(128, 128) << 256;
    QTest::newRow("6 tall") << 6 << QStringLiteral("LS032B7DD02") << QSize(336, 536) << 85;
    QTest::newRow("9 colour") << 9 << QStringLiteral("LPM027M128B") << QSize(400, 240) << 56;
    QTest::newRow("12") << 12 << QStringLiteral("LS018B7DH02") << QSize(240, 303) << 170;
}

void TestSimBoard::modelSwitch()
{
    QFETCH(int, code);
    QFETCH(QString, model);
    QFETCH(QSize, size);

    SimBoard board;
    // Leaves white both on the screen and in slot 0, so that anything kept across the switch would
    // show against the expected black.
    board.feed(cmd("F7,") + cmd("W0,"));
    QSignalSpy changed(&board, &SimBoard::screenChanged);

    // Switching and asking in one read shows that the new model is in force for the very next
    // command.
    const QByteArray answer = board.feed(cmd("!M") + QByteArray::number(code) + ',' + cmd("?M"));
    QCOMPARE(answer, "display_model=" + model.toLatin1() + "\r\n");
    QCOMPARE(board.modelName(), model);
    QCOMPARE(board.screen().size(), size);
    QCOMPARE(board.screen(), solidScreen(board, qRgb(0, 0, 0)));
    QTEST(board.slotCount(), "slots");
    // The old panel's images are gone.
    QCOMPARE(board.slotImage(0), solidScreen(board, qRgb(0, 0, 0)));
    // Changing the size and blacking the screen are announced together, as one change.
    QCOMPARE(changed.count(), 1);
}

// The skipped count includes the escape and the command letter. The query behind the garbage must
// still be answered, which shows that the reader finds its way back to the next command.
void TestSimBoard::skipsGarbage_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray version("version=1.0-sim\r\n");
    const QByteArray delay("delay=150\r\n");

    QTest::newRow("text") << "xyz" + cmd("?V") << qint64(3) << version;
    QTest::newRow("line end") << QByteArray("\r\n") + cmd("?V") << qint64(2) << version;
    QTest::newRow("unknown letter") << cmd("Q") + cmd("?V") << qint64(2) << version;
    QTest::newRow("lower-case query") << cmd("?v") + cmd("?V") << qint64(3) << version;
    QTest::newRow("unknown query") << cmd("?X") + cmd("?V") << qint64(3) << version;
    // Escape, "!", "B", "5" and the comma make five. B is not known behind "!", although it is
    // valid without it.
    QTest::newRow("setting of a live command") << cmd("!B5,") + cmd("?V") << qint64(5) << version;
    QTest::newRow("live form of a setting") << cmd("C5,") + cmd("?V") << qint64(4) << version;
    QTest::newRow("letter in a number") << cmd("B12x") + cmd("?D") << qint64(5) << delay;
    QTest::newRow("no digits") << cmd("B,") + cmd("?D") << qint64(3) << delay;
    QTest::newRow("sign only") << cmd("B-,") + cmd("?D") << qint64(4) << delay;
    QTest::newRow("sign inside") << cmd("B1-2,") + cmd("?D") << qint64(6) << delay;
    QTest::newRow("plus sign") << cmd("B+5,") + cmd("?D") << qint64(5) << delay;
    // A new escape ends the unfinished number: escape, "B" and "1" are dropped, and the escape
    // that cut them off begins the query.
    QTest::newRow("cut by the next command") << cmd("B1") + cmd("?D") << qint64(3) << delay;
    QTest::newRow("lone escape") << Esc + cmd("?D") << qint64(1) << delay;
    // Escape, letter, eleven digits and comma make 14. The value exceeds an int and is dropped
    // rather than cut to size.
    QTest::newRow("number too big") << cmd("B99999999999,") + cmd("?D") << qint64(14) << delay;
    // The value is just 1, but twelve digits are refused for their number: 2 + 12 + 1 = 15 bytes.
    QTest::newRow("too many digits") << cmd("B000000000001,") + cmd("?D") << qint64(15) << delay;
    // A final escape may be the start of a command still to come, so it is not counted as skipped.
    QTest::newRow("trailing escape") << cmd("?D") + Esc << qint64(0) << delay;
}

void TestSimBoard::skipsGarbage()
{
    QFETCH(QByteArray, input);

    SimBoard board;
    QTEST(board.feed(input), "answer");
    QTEST(board.skippedBytes(), "skipped");
    // Whatever was skipped, nothing took effect.
    QCOMPARE(board.liveCurrent(), SimBoard::DefaultCurrent);
    QCOMPARE(board.defaultDelay(), SimBoard::DefaultDelay);
    QCOMPARE(board.screen(), solidScreen(board, qRgb(0, 0, 0)));
    // Damaged input belongs in the skipped count; the count of ignored commands is for intact
    // ones.
    QCOMPARE(board.ignoredCommands(), 0);
}

// Sets a few bits in an otherwise zero stream and names the one pixel they must light. The
// positions are worked out by hand, which also ties down the layout that pictureOf() assumes.
void TestSimBoard::uploadBitOrder_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");

    const QString mono = QStringLiteral("LS010B7DH04");  // 16 bytes a line
    const QString colour = QStringLiteral("LS013B7DH06"); // 48 bytes a line
    const QRgb white = qRgb(255, 255, 255);

    QTest::newRow("mono bit 0 is the left pixel") << mono << 0 << QByteArray("\x01") << QPoint(0, 0) << white;
    QTest::newRow("mono bit 7") << mono << 0 << QByteArray("\x80") << QPoint(7, 0) << white;
    QTest::newRow("mono second byte") << mono << 1 << QByteArray("\x01") << QPoint(8, 0) << white;
    QTest::newRow("mono second line") << mono << 16 << QByteArray("\x01") << QPoint(0, 1) << white;
    // Byte 2047 is 127 * 16 + 15, the last byte of the last line, and its bit 7 is pixel 15 * 8 +
    // 7 = 127.
    QTest::newRow("mono last pixel") << mono << 2047 << QByteArray("\x80") << QPoint(127, 127) << white;
    // The explicit length is needed because a zero byte would otherwise end the literal early.
    QTest::newRow("colour red at 0")
        << colour << 0 << QByteArray("\x01\x00\x00", 3) << QPoint(0, 0) << qRgb(255, 0, 0);
    QTest::newRow("colour green at 2")
        << colour << 0 << QByteArray("\x80\x00\x00", 3) << QPoint(2, 0) << qRgb(0, 255, 0);
    // Pixel 2 owns bits 6, 7 and 8 of its group, so red and green lie in the first byte and blue
    // is bit 0 of the second.
    QTest::newRow("colour blue at 2 crosses a byte")
        << colour << 0 << QByteArray("\x00\x01\x00", 3) << QPoint(2, 0) << qRgb(0, 0, 255);
    QTest::newRow("colour blue at 7")
        << colour << 0 << QByteArray("\x00\x00\x80", 3) << QPoint(7, 0) << qRgb(0, 0, 255);
    // Pixel 5 owns bits 15, 16 and 17: the top bit of the second byte, 0x80, and the lowest two of
    // the third, 0x03.
    QTest::newRow("colour white at 5")
        << colour << 0 << QByteArray("\x00\x80\x03", 3) << QPoint(5, 0) << white;
    QTest::newRow("colour second group")
        << colour << 3 << QByteArray("\x04\x00\x00", 3) << QPoint(8, 0) << qRgb(0, 0, 255);
    QTest::newRow("colour second line")
        << colour << 48 << QByteArray("\x06\x00\x00", 3) << QPoint(0, 1) << qRgb(0, 255, 255);
}

void TestSimBoard::uploadBitOrder()
{
    QFETCH(QString, model);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);

    SimBoard board;
    QVERIFY(board.setModelName(model));
    QByteArray stream(board.model().bytesPerImage(), '\0');
    // Replaces as many bytes as it inserts, so the stream keeps the exact length the panel
    // expects.
    stream.replace(offset, bytes.size(), bytes);

    // The answer to the query shows that the upload ended exactly with its last byte; one byte
    // more or less would damage the query.
    QCOMPARE(board.feed(cmd("c") + cmd("D") + stream + cmd("?N")), QByteArray("slides=1\r\n"));
    // Comparing the whole screen also catches a bit that lights a second pixel by mistake.
    QImage expected = solidScreen(board, qRgb(0, 0, 0));
    expected.setPixel(pixel, colour);
    QCOMPARE(board.screen(), expected);
}

// The two small panels keep the number of splits low while covering both layouts.
void TestSimBoard::uploadSplitAnywhere_data()
{
    QTest::addColumn<int>("code");

    QTest::newRow("mono 128x128") << 1;
    QTest::newRow("colour 128x128") << 4;
}

void TestSimBoard::uploadSplitAnywhere()
{
    QFETCH(int, code);

    // The model is switched by command, so the upload must take the new
    // panel's length; a query after the stream shows where the board thinks
    // it ends.
    const QByteArray modelCommand = cmd("!M") + QByteArray::number(code) + ',';
    SimBoard reference;
    // This board serves to learn the panel's data from the same command the message uses, so the
    // stream length fits the model really selected.
    reference.feed(modelCommand);
    const ModelInfo panel = reference.model();
    const QByteArray stream = patternStream(panel.bytesPerImage());
    const QImage picture = pictureOf(stream, panel);
    // The stream contains escape bytes and command letters, which must count as picture data. The
    // query and the LED byte behind it must act as commands again.
    const QByteArray message = modelCommand + cmd("c") + cmd("D") + stream + cmd("?V") + QByteArray("\x0e");
    const QByteArray answer("version=1.0-sim\r\n");

    // Both ends are included, so one half is empty in the first and last round. For the monochrome
    // panel the message is 5 + 2 + 2 + 2048 + 3 + 1 = 2061 bytes, which makes 2062 fresh boards.
    for (int split = 0; split <= message.size(); ++split) {
        SimBoard board;
        // Watches from before the first byte, so the count at the end of the round includes the
        // model switch.
        QSignalSpy changed(&board, &SimBoard::screenChanged);
        QByteArray reply = board.feed(message.left(split));
        reply += board.feed(message.mid(split));
        // The conditions are gathered in one test so that the failure message can name the split,
        // which a plain comparison would not tell.
        if (reply != answer || board.screen() != picture || !board.isLedOn() || board.skippedBytes() != 0)
            QFAIL(qPrintable(QStringLiteral("split at byte %1 of %2").arg(split).arg(message.size())));
        // New panel, picture: the clear before the upload is not shown.
        QCOMPARE(changed.count(), 2);
    }

    // One byte at a time.
    SimBoard board;
    QByteArray reply;
    // Here no read holds two bytes of the message, so the state has to survive between reads
    // throughout.
    for (char byte : message)
        reply += board.feed(QByteArray(1, byte));
    QCOMPARE(reply, answer);
    QCOMPARE(board.screen(), picture);
    QVERIFY(!board.isReceivingImage());
}

void TestSimBoard::reset()
{
    SimBoard board;
    QSignalSpy resets(&board, &SimBoard::resetRequested);
    // A reset is announced but does not discard the rest of the same read: the query after it is
    // still answered.
    QCOMPARE(board.feed(cmd("b") + cmd("?V")), QByteArray("version=1.0-sim\r\n"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(board.resetCount(), 1);
    // Half the command must not trigger anything; the signal comes with the letter in the next
    // read.
    board.feed(Esc);
    QCOMPARE(resets.count(), 1);
    board.feed("b");
    QCOMPARE(resets.count(), 2);
}

// The log holds the raw bytes in order of arrival, whether they are commands, garbage or part of a
// picture, and regardless of how the reads were cut.
void TestSimBoard::receivedLog()
{
    SimBoard board;
    board.feed(cmd("?"));
    board.feed("Vjunk\x0e");
    // Five bytes are far short of the 12000 the panel needs. They must be logged as they come, not
    // when the upload is complete.
    board.feed(cmd("c") + cmd("D") + QByteArray(5, '\xff'));
    QCOMPARE(board.received(), cmd("?Vjunk\x0e") + cmd("c") + cmd("D") + QByteArray(5, '\xff'));
    board.clearReceived();
    QCOMPARE(board.received(), QByteArray());
    board.feed(cmd("?N"));
    QCOMPARE(board.received(), cmd("?N"));
}

// Gives the text a person sees for a command, including those the board refuses. Refused commands
// are told with their number, so that the cause can be seen.
void TestSimBoard::commandInWords_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("words");

    QTest::newRow("LED on") << QByteArray("\x0e") << "LED on";
    QTest::newRow("LED off") << QByteArray("\x0f") << "LED off";
    // The words are there right after the read, although the clear itself is still held back from
    // the screen.
    QTest::newRow("clear") << cmd("c") << "clear";
    QTest::newRow("reset") << cmd("b") << "reset";
    QTest::newRow("version") << cmd("?V") << "query version";
    QTest::newRow("model") << cmd("?M") << "query panel model";
    QTest::newRow("current") << cmd("?C") << "query default current";
    QTest::newRow("delay") << cmd("?D") << "query default delay";
    QTest::newRow("slides") << cmd("?N") << "query slide count";
    // The wire value is divided by 1000 for display: 12500 becomes 12.5 mA.
    QTest::newRow("live current") << cmd("B12500,") << "LED current 12.5 mA";
    QTest::newRow("default current") << cmd("!C20000,") << "default current 20 mA";
    // One unit of delay is 20 ms, so 150 * 0.02 = 3 s, and a single unit gives 0.02 s.
    QTest::newRow("default delay") << cmd("!D150,") << "default delay 3 s";
    QTest::newRow("short delay") << cmd("!D1,") << "default delay 0.02 s";
    QTest::newRow("slide count") << cmd("!N9,") << "slide count 9";
    // Slots as on the wire, from 0.
    QTest::newRow("store") << cmd("W3,") << "stored slot 3";
    QTest::newRow("recall") << cmd("L0,") << "recalled slot 0";
    QTest::newRow("fill") << cmd("F1,") << "fill Red";
    QTest::newRow("fill black") << cmd("F0,") << "fill Black";
    QTest::newRow("panel") << cmd("!M9,") << "panel LPM027M128B";
    QTest::newRow("upload") << cmd("D") + QByteArray(12000, '\0') << "upload 12000 bytes";
    QTest::newRow("no such slot") << cmd("W170,") << "store in slot 170 ignored";
    QTest::newRow("no such slot to recall") << cmd("L-1,") << "recall of slot -1 ignored";
    QTest::newRow("no such colour") << cmd("F8,") << "fill with colour code 8 ignored";
    QTest::newRow("no such panel") << cmd("!M11,") << "panel code 11 ignored";
    // Of two commands in one read the later one remains as the last command.
    QTest::newRow("last one counts") << cmd("F2,") + cmd("?V") << "query version";
}

void TestSimBoard::commandInWords()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, words);

    SimBoard board;
    QCOMPARE(board.lastCommand(), QString());
    QSignalSpy told(&board, &SimBoard::commandReceived);
    board.feed(input);
    QCOMPARE(board.lastCommand(), words);
    // Must precede the next check, because last() needs a list that is not empty.
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last().at(0).toString(), words);
    QCOMPARE(board.bytesReceived(), qint64(input.size()));

    // Bytes that form no command tell nothing.
    told.clear();
    board.feed("junk");
    // Garbage raises no signal and leaves the previous command's words in place.
    QCOMPARE(told.count(), 0);
    QCOMPARE(board.lastCommand(), words);
}

// A slideshow needs at least two slides. A count beyond the panel's 170 slots is accepted and does
// not keep the show from running.
void TestSimBoard::powerUp_data()
{
    QTest::addColumn<int>("slides");
    QTest::addColumn<bool>("runs");

    QTest::newRow("one slide") << 1 << false;
    QTest::newRow("none") << 0 << false;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("more than the slots") << 1000 << true;
}

void TestSimBoard::powerUp()
{
    QFETCH(int, slides);
    QFETCH(bool, runs);

    SimBoard board;
    // Moves the state away from what a restart must give: slot 0 white but the screen black, the
    // LED on, and a live current of 3000 against a default of 7000. The LED byte after the clear
    // brings the black out immediately.
    board.feed(cmd("F7,") + cmd("W0,") + cmd("c") + QByteArray("\x0e") + cmd("B3000,")
               + cmd("!C7000,") + cmd("!N") + QByteArray::number(slides) + ',');
    QSignalSpy changed(&board, &SimBoard::screenChanged);
    board.powerUp();

    // Slot 0 shows, the light is off and at its default current.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(board.screen(), solidScreen(board, qRgb(255, 255, 255)));
    QVERIFY(!board.isLedOn());
    QCOMPARE(board.liveCurrent(), 7000);
    QCOMPARE(board.isSlideshowRunning(), runs);
    // Slot numbers start at 0, so -1 is free to mean that no slideshow runs.
    QCOMPARE(board.slideshowSlot(), runs ? 0 : -1);

    // A half-received command before the restart is forgotten.
    board.feed(cmd("F"));
    board.powerUp();
    // Had the half command survived, the escape of this query would have cut it off and two bytes
    // would count as skipped.
    QCOMPARE(board.feed(cmd("?N")), QByteArray("slides=") + QByteArray::number(slides) + "\r\n");
    // In the rows where the restart began a slideshow, the query that has just arrived has stopped
    // it.
    QVERIFY(!board.isSlideshowRunning());
    QCOMPARE(board.skippedBytes(), qint64(0));
}

// The counts are those of the folders matching the panel's size and kind. A 400 x 240 panel takes
// its pictures from the folder for 240 x 400, and the last model has no folder.
void TestSimBoard::factoryPictures_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("pictures");

    QTest::newRow("monochrome, landscape") << "LS027B7DH01" << 9;
    QTest::newRow("colour, landscape") << "LPM027M128B" << 10;
    QTest::newRow("turned by 180") << "LS013B7DH05" << 6;
    QTest::newRow("colour, square") << "LPM013M126A" << 8;
    QTest::newRow("no factory pictures") << "LS012B7DH02" << 0;
}

// A board fresh from the factory holds the factory pictures in name order,
// each as the panel shows it after its upload, and plays them at power-up.
void TestSimBoard::factoryPictures()
{
    QFETCH(QString, model);
    QFETCH(int, pictures);

    SimBoard board;
    QVERIFY(board.setModelName(model));
    // Gives a white screen and a known last command, against which the loading must leave no
    // trace.
    board.feed(cmd("F7,"));
    const QImage screen = board.screen();
    const qint64 received = board.bytesReceived();
    const ModelInfo panel = board.model();

    // The result tells whether there was anything to load; a panel without pictures gives false
    // and keeps its slots and slide count.
    QCOMPARE(board.loadFactoryPictures(), pictures > 0);
    // Nothing of it counts as received, and the screen stays.
    QCOMPARE(board.bytesReceived(), received);
    QCOMPARE(board.screen(), screen);
    QCOMPARE(board.lastCommand(), QStringLiteral("fill White"));
    if (pictures == 0) {
        QCOMPARE(board.slideCount(), SimBoard::DefaultSlideCount);
        QCOMPARE(board.slotImage(0), solidScreen(board, qRgb(0, 0, 0)));
        return;
    }
    QCOMPARE(board.slideCount(), pictures);
    QCOMPARE(board.defaultDelay(), 150);
    QCOMPARE(board.defaultCurrent(), 20000);

    const QString folder = FactoryImages::folderFor(panel.width, panel.height, panel.isRGB);
    // Slot numbers follow this listing, so it has to be sorted by name, without regard to case, to
    // pair file and slot correctly.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QCOMPARE(names.size(), pictures);
    for (int slot = 0; slot < pictures; ++slot) {
        PictureReader reader;
        const QImage picture = reader.read(QDir(folder).filePath(names.at(slot)));
        QVERIFY(!picture.isNull());
        // A slot holds what the panel would show, not the file's own pixels. Encoding for the
        // panel and decoding again takes the picture through the same form as an upload, including
        // the turn that an exchanged width and height call for.
        QCOMPARE(board.slotImage(slot), PanelStream::decode(ImageEncoder::encode(picture, panel), panel));
    }
    // The slot after the last picture must still be black, so nothing was stored beyond the slide
    // count.
    QCOMPARE(board.slotImage(pictures), solidScreen(board, qRgb(0, 0, 0)));

    // The loaded slide count is at least six at this point, enough for the slideshow to start by
    // itself from slot 0.
    board.powerUp();
    QCOMPARE(board.screen(), board.slotImage(0));
    QVERIFY(board.isSlideshowRunning());
}

QTEST_GUILESS_MAIN(TestSimBoard)

#include "tst_simboard.moc"
