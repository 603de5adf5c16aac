/*
 * Checks the exact bytes of the commands sent to the board, the limits put on their numbers, and
 * the splitting of an answer line into key and value. The functions under test keep no state: they
 * return the bytes, so most tables call them while the rows are built and the test only compares.
 * Numbers out of range are moved to the nearest bound, whereas an unknown model or colour gives no
 * bytes at all. The loops over currents and delays go through each value in the range, because
 * rounding errors show up at single values only.
 */
#include "tavikcommands.h"

#include <QtTest>

#include <limits>

using namespace TavikCommands;

class TestTavikCommands : public QObject
{
    Q_OBJECT

private slots:
    void commandBytes_data();
    void commandBytes();
    void currentClamp_data();
    void currentClamp();
    void everySliderCurrent();
    void everyDelayInSeconds();
    void numericClamps_data();
    void numericClamps();
    void unknownNamesSendNothing_data();
    void unknownNamesSendNothing();
    void splitAnswerLine_data();
    void splitAnswerLine();
};

void TestTavikCommands::commandBytes_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");

    // Literals are split after \x1b where the next letter is also a hex digit, as in B, C, D, F, b
    // and c. Written together, the compiler would take that letter into the escape. Before ?, !, W
    // or L no split is needed.
    QTest::newRow("version query") << getVersion() << QByteArray("\x1b?V");
    QTest::newRow("model query") << getModel() << QByteArray("\x1b?M");
    QTest::newRow("current query") << getDefaultCurrent() << QByteArray("\x1b?C");
    QTest::newRow("delay query") << getDefaultDelay() << QByteArray("\x1b?D");
    QTest::newRow("slides query") << getSlideCount() << QByteArray("\x1b?N");
    QTest::newRow("LED on") << turnLEDOn() << QByteArray("\x0e");
    QTest::newRow("LED off") << turnLEDOff() << QByteArray("\x0f");
    QTest::newRow("clear") << clearScreen() << QByteArray("\x1b" "c");
    QTest::newRow("reset") << resetBoard() << QByteArray("\x1b" "b");
    // The header is the clear command followed by an escape and D. The query and the setting of
    // the delay use the same letter, but with ? or ! before it.
    QTest::newRow("upload header") << imageUpload() << QByteArray("\x1b" "c" "\x1b" "D");
    // Currents are given in milliamperes and sent in whole microamperes: 12.5 becomes 12500. A
    // number in a command is ended by a comma.
    QTest::newRow("live current") << setLEDCurrent(12.5) << QByteArray("\x1b" "B12500,");
    QTest::newRow("default current") << setDefaultCurrent(20.0) << QByteArray("\x1b!C20000,");
    QTest::newRow("default delay") << setDefaultDelay(150) << QByteArray("\x1b!D150,");
    // The second argument is the number of memory slots of the panel, which sets the upper bound;
    // here it is far off and changes nothing.
    QTest::newRow("slide count") << setSlideCount(9, 170) << QByteArray("\x1b!N9,");
    QTest::newRow("store") << storeScreen(8, 170) << QByteArray("\x1bW8,");
    QTest::newRow("recall") << recallScreen(0, 24) << QByteArray("\x1bL0,");
    QTest::newRow("recall two digits") << recallScreen(42, 170) << QByteArray("\x1bL42,");
    QTest::newRow("model LS027B7DH01") << setModel(QStringLiteral("LS027B7DH01"))
                                       << QByteArray("\x1b!M5,");
    QTest::newRow("model LS018B7DH02") << setModel(QStringLiteral("LS018B7DH02"))
                                       << QByteArray("\x1b!M12,");
    // Code 0 is a real model, so a command with 0 in it must not be taken for a failed lookup. The
    // same holds for black below.
    QTest::newRow("model LS012B7DH02") << setModel(QStringLiteral("LS012B7DH02"))
                                       << QByteArray("\x1b!M0,");
    QTest::newRow("fill black") << fillScreen(QStringLiteral("Black")) << QByteArray("\x1b" "F0,");
    QTest::newRow("fill yellow") << fillScreen(QStringLiteral("Yellow")) << QByteArray("\x1b" "F3,");
    QTest::newRow("fill magenta") << fillScreen(QStringLiteral("Magenta"))
                                  << QByteArray("\x1b" "F5,");
    QTest::newRow("fill cyan") << fillScreen(QStringLiteral("Cyan")) << QByteArray("\x1b" "F6,");
    QTest::newRow("fill white") << fillScreen(QStringLiteral("White")) << QByteArray("\x1b" "F7,");
}

void TestTavikCommands::commandBytes()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

void TestTavikCommands::currentClamp_data()
{
    QTest::addColumn<double>("milliamps");
    QTest::addColumn<int>("microamps");

    // The range is 1 to 25 mA, both ends included.
    QTest::newRow("below range") << 0.5 << 1000;
    QTest::newRow("zero") << 0.0 << 1000;
    QTest::newRow("negative") << -3.0 << 1000;
    QTest::newRow("lower bound") << 1.0 << 1000;
    QTest::newRow("just above lower bound") << 1.1 << 1100;
    QTest::newRow("upper bound") << 25.0 << 25000;
    QTest::newRow("above range") << 30.0 << 25000;
    QTest::newRow("rounds to nearest") << 12.3456 << 12346;
    QTest::newRow("rounds down") << 12.3454 << 12345;
    // NaN compares false with everything and has no defined conversion to an integer, so it needs
    // a fixed result: the lower bound.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1000;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 25000;
}

void TestTavikCommands::currentClamp()
{
    QFETCH(double, milliamps);
    QFETCH(int, microamps);
    QCOMPARE(currentToMicroamps(milliamps), microamps);
    // Both commands must go through the same limits and rounding as currentToMicroamps; only the
    // bytes before the number differ.
    const QByteArray number = QByteArray::number(microamps) + ',';
    QCOMPARE(setLEDCurrent(milliamps), QByteArray("\x1b" "B") + number);
    QCOMPARE(setDefaultCurrent(milliamps), QByteArray("\x1b!C") + number);
}

void TestTavikCommands::everySliderCurrent()
{
    // The window's slider holds tenths of a milliampere; each must reach the
    // board as exactly that many hundreds of microamperes, floating point or not.
    for (int tenths = 10; tenths <= 250; ++tenths) {
        // Worked out in integers, so the expected side is free of rounding. For 123 tenths it is
        // 12300, while the command gets 12.3, which a double can't hold exactly; cutting off
        // instead of rounding could lose a microampere.
        const QByteArray expected = "\x1b" "B" + QByteArray::number(tenths * 100) + ',';
        QCOMPARE(setLEDCurrent(tenths / 10.0), expected);
    }
}

void TestTavikCommands::everyDelayInSeconds()
{
    // The delay is entered in hundredths of a second in steps of 0.02 s: each
    // step must come out as its own tick count, floating point or not.
    for (int ticks = MinDelayTicks; ticks <= MaxDelayTicks; ++ticks)
        QCOMPARE(delayTicks(ticks * 2 / 100.0), ticks);
    QCOMPARE(delayTicks(0.03), 2); // halfway rounds up
    // The lower limit of one tick is put on later by setDefaultDelay, as the row "delay 0" shows.
    QCOMPARE(delayTicks(0.0), 0);  // not clamped here
}

void TestTavikCommands::numericClamps_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");

    // A delay is kept within 1 and 255 ticks.
    QTest::newRow("delay 0") << setDefaultDelay(0) << QByteArray("\x1b!D1,");
    QTest::newRow("delay -5") << setDefaultDelay(-5) << QByteArray("\x1b!D1,");
    QTest::newRow("delay 1") << setDefaultDelay(1) << QByteArray("\x1b!D1,");
    QTest::newRow("delay 254") << setDefaultDelay(254) << QByteArray("\x1b!D254,");
    QTest::newRow("delay 255") << setDefaultDelay(255) << QByteArray("\x1b!D255,");
    QTest::newRow("delay 256") << setDefaultDelay(256) << QByteArray("\x1b!D255,");
    QTest::newRow("delay 300") << setDefaultDelay(300) << QByteArray("\x1b!D255,");

    // Slots count from 0, so with 24 of them the last is 23, and 24 is already one too many.
    QTest::newRow("slot -3") << storeScreen(-3, 24) << QByteArray("\x1bW0,");
    QTest::newRow("slot 23") << storeScreen(23, 24) << QByteArray("\x1bW23,");
    QTest::newRow("slot 24") << storeScreen(24, 24) << QByteArray("\x1bW23,");
    QTest::newRow("slot 30") << storeScreen(30, 24) << QByteArray("\x1bW23,");
    QTest::newRow("recall -1") << recallScreen(-1, 24) << QByteArray("\x1bL0,");
    QTest::newRow("recall 30") << recallScreen(30, 24) << QByteArray("\x1bL23,");
    QTest::newRow("recall 169 of 170") << recallScreen(169, 170) << QByteArray("\x1bL169,");

    // At least one slide is sent, and at most one fewer than there are slots: 24 slots allow 23
    // slides, 56 allow 55.
    QTest::newRow("slides 0") << setSlideCount(0, 24) << QByteArray("\x1b!N1,");
    QTest::newRow("slides -2") << setSlideCount(-2, 24) << QByteArray("\x1b!N1,");
    QTest::newRow("slides 1") << setSlideCount(1, 24) << QByteArray("\x1b!N1,");
    QTest::newRow("slides 23") << setSlideCount(23, 24) << QByteArray("\x1b!N23,");
    QTest::newRow("slides 24") << setSlideCount(24, 24) << QByteArray("\x1b!N23,");
    QTest::newRow("slides 100") << setSlideCount(100, 56) << QByteArray("\x1b!N55,");
}

void TestTavikCommands::numericClamps()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

void TestTavikCommands::unknownNamesSendNothing_data()
{
    QTest::addColumn<QByteArray>("actual");

    // A failed lookup must not fall back to code 0, since that would switch the board to
    // LS012B7DH02 or fill the screen with black. An empty result leaves nothing to send.
    QTest::newRow("model in lower case") << setModel(QStringLiteral("ls027b7dh01"));
    QTest::newRow("model with trailing space") << setModel(QStringLiteral("LS027B7DH01 "));
    QTest::newRow("model empty") << setModel(QString());
    QTest::newRow("colour in lower case") << fillScreen(QStringLiteral("red"));
    QTest::newRow("colour unknown") << fillScreen(QStringLiteral("Orange"));
    QTest::newRow("colour empty") << fillScreen(QString());
}

void TestTavikCommands::unknownNamesSendNothing()
{
    QFETCH(QByteArray, actual);
    QVERIFY(actual.isEmpty());
}

void TestTavikCommands::splitAnswerLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("expectedKey");
    QTest::addColumn<QByteArray>("expectedValue");

    // A line is accepted when it holds exactly one equals sign. The line end and the white space
    // around key and value are cut off, while spaces inside a value stay.
    QTest::newRow("plain LF") << QByteArray("slides=9\n") << true << QByteArray("slides")
                              << QByteArray("9");
    QTest::newRow("CRLF") << QByteArray("delay=150\r\n") << true << QByteArray("delay")
                          << QByteArray("150");
    QTest::newRow("spaces around") << QByteArray("version = 1.2 \r\n") << true
                                   << QByteArray("version") << QByteArray("1.2");
    QTest::newRow("tabs and form feeds") << QByteArray("\t\fkey\v=\tvalue\f\n") << true
                                         << QByteArray("key") << QByteArray("value");
    QTest::newRow("inner spaces kept") << QByteArray("version=fw 1.2 beta\n") << true
                                       << QByteArray("version") << QByteArray("fw 1.2 beta");
    // One equals sign is enough: key and value may both be empty, and the line still counts as an
    // answer.
    QTest::newRow("bare equals") << QByteArray("=\n") << true << QByteArray() << QByteArray();
    QTest::newRow("empty value") << QByteArray("version=\r\n") << true << QByteArray("version")
                                 << QByteArray();
    // Bytes outside ASCII and control characters that are not white space come through unchanged,
    // so 0x01 isn't trimmed from the value's start.
    QTest::newRow("raw bytes") << QByteArray("k\xff=\x01v\n") << true << QByteArray("k\xff")
                               << QByteArray("\x01v");
    // A second equals sign makes the line ambiguous, and it is refused instead of being cut at the
    // first.
    QTest::newRow("two equals") << QByteArray("a=b=c\n") << false << QByteArray() << QByteArray();
    QTest::newRow("no equals") << QByteArray("hello\r\n") << false << QByteArray() << QByteArray();
    QTest::newRow("empty line") << QByteArray("\n") << false << QByteArray() << QByteArray();
}

void TestTavikCommands::splitAnswerLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, accepted);

    // Filled beforehand so that an empty key or value must really have been written: for the bare
    // equals sign both have to change from this text to nothing.
    QByteArray key("untouched");
    QByteArray value("untouched");
    // The namespace has to be named, because inside this class the plain name means the test
    // method itself.
    QCOMPARE(TavikCommands::splitAnswerLine(line, &key, &value), accepted);
    // For a refused line only the return value is checked; what key and value hold then is left
    // open.
    if (accepted) {
        QFETCH(QByteArray, expectedKey);
        QFETCH(QByteArray, expectedValue);
        QCOMPARE(key, expectedKey);
        QCOMPARE(value, expectedValue);
    }
}

QTEST_APPLESS_MAIN(TestTavikCommands)

#include "tst_tavikcommands.moc"
