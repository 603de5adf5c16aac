/*
 * Checks how an answer of the board is sorted into a Kind and its value turned into text, a slide
 * count, seconds or tenths of a milliampere, and which bytes ask for each kind. Each test runs
 * once for every row of the function with the same name and _data at its end, and fetches the
 * columns by name, so names and types must agree in both. Rows share no state, and their order
 * does not matter.
 */
#include "boardanswers.h"

#include <QtTest>

using Kind = BoardAnswers::Answer::Kind;
// QTest keeps table cells as variants, so a type of our own must be known to Qt's meta-type system
// before it can be a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TestBoardAnswers : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void keyRules_data();
    void keyRules();
    void linesAndQueries_data();
    void linesAndQueries();
};

void TestBoardAnswers::decode_data()
{
    // The key and value are given as already split and trimmed. The text is expected for each
    // kind, while the three numbers stay at zero unless the kind is the one that fills them.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("slides");
    QTest::addColumn<double>("delaySeconds");
    QTest::addColumn<qint64>("currentTenths");

    QTest::newRow("version") << QByteArray("version") << QByteArray("1.4.2") << Kind::Version << "1.4.2" << 0 << 0.0
                             << qint64(0);
    QTest::newRow("model") << QByteArray("display_model") << QByteArray("LS013B7DH06") << Kind::Model
                           << "LS013B7DH06" << 0 << 0.0 << qint64(0);
    QTest::newRow("slides") << QByteArray("slides") << QByteArray("7") << Kind::SlideCount << "7" << 7 << 0.0
                            << qint64(0);
    // A value that is no number still gives the kind and the text, with a count of 0. The count
    // alone therefore doesn't tell "many" from a real zero.
    QTest::newRow("slides not a number") << QByteArray("slides") << QByteArray("many") << Kind::SlideCount << "many"
                                         << 0 << 0.0 << qint64(0);
    // One tick is 0.02 s: 150 * 0.02 = 3.0.
    QTest::newRow("delay in ticks") << QByteArray("delay") << QByteArray("150") << Kind::Delay << "150" << 0 << 3.0
                                    << qint64(0);
    // The same key comes in two units, told apart by the size of the number. 20000 is read as
    // microamperes, which is 20 mA or 200 tenths; 49 in the next row is read as milliamperes,
    // which is 490 tenths.
    QTest::newRow("current in microamperes") << QByteArray("current") << QByteArray("20000") << Kind::Current
                                             << "20000" << 0 << 0.0 << qint64(200);
    QTest::newRow("current in milliamperes") << QByteArray("current") << QByteArray("49") << Kind::Current << "49"
                                             << 0 << 0.0 << qint64(490);
    // The lengths are spelled out because a QByteArray made from a bare literal would end at the
    // first zero byte, and the row would test nothing. 7 + 1 + 4 bytes make 12.
    QTest::newRow("text ends at a zero byte") << QByteArray("version\0junk", 12) << QByteArray("2.0\0x", 5)
                                              << Kind::Version << "2.0" << 0 << 0.0 << qint64(0);
    QTest::newRow("keys are case-sensitive") << QByteArray("Version") << QByteArray("1") << Kind::Other << "1" << 0
                                             << 0.0 << qint64(0);
    QTest::newRow("other key") << QByteArray("temperature") << QByteArray("21") << Kind::Other << "21" << 0 << 0.0
                               << qint64(0);
}

void TestBoardAnswers::decode()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(int, slides);
    QFETCH(double, delaySeconds);
    QFETCH(qint64, currentTenths);

    // This call takes the key by its text; decodeKeyBytes is its counterpart by bytes.
    const BoardAnswers::Answer answer = BoardAnswers::decode(key, value);
    QCOMPARE(answer.kind, kind);
    QCOMPARE(answer.text, text);
    QCOMPARE(answer.slides, slides);
    QCOMPARE(answer.delaySeconds, delaySeconds);
    QCOMPARE(answer.currentTenths, currentTenths);
}

// The session takes a key by its bytes, the window's labels by its text up to
// a zero byte: only keys with a zero byte tell the two apart.
void TestBoardAnswers::keyRules_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<Kind>("byBytes");
    QTest::addColumn<Kind>("byText");

    QTest::newRow("version") << QByteArray("version") << Kind::Version << Kind::Version;
    QTest::newRow("model") << QByteArray("display_model") << Kind::Model << Kind::Model;
    QTest::newRow("current") << QByteArray("current") << Kind::Current << Kind::Current;
    QTest::newRow("more after a zero byte") << QByteArray("display_model\0x", 15) << Kind::Other << Kind::Model;
    QTest::newRow("zero byte at the end") << QByteArray("slides\0", 7) << Kind::Other << Kind::SlideCount;
    // Nothing stands before the zero byte, so the key's text is empty and both rules give Other.
    QTest::newRow("zero byte first") << QByteArray("\0delay", 6) << Kind::Other << Kind::Other;
    QTest::newRow("letter case") << QByteArray("Delay") << Kind::Other << Kind::Other;
    QTest::newRow("a key's start") << QByteArray("vers") << Kind::Other << Kind::Other;
    QTest::newRow("empty") << QByteArray() << Kind::Other << Kind::Other;
}

void TestBoardAnswers::keyRules()
{
    QFETCH(QByteArray, key);
    QFETCH(Kind, byBytes);
    QFETCH(Kind, byText);

    QCOMPARE(BoardAnswers::kindOfKeyBytes(key), byBytes);
    QCOMPARE(BoardAnswers::kindOfKeyText(key), byText);
    // The decoders must follow the same rule as the bare key functions, so each is held against
    // the same column. The value only has to be something and plays no part in the kind.
    QCOMPARE(BoardAnswers::decodeKeyBytes(key, "7").kind, byBytes);
    QCOMPARE(BoardAnswers::decode(key, "7").kind, byText);
}

// What a board sends for each kind, and what asks it for it.
void TestBoardAnswers::linesAndQueries_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("query");

    // The line is the key, an equals sign, the value and a carriage return with line feed; the
    // query is an escape, a question mark and one letter.
    QTest::newRow("version") << Kind::Version << QByteArray("1.0") << QByteArray("version=1.0\r\n")
                             << QByteArray("\x1b?V");
    QTest::newRow("model") << Kind::Model << QByteArray("LS027B7DH01")
                           << QByteArray("display_model=LS027B7DH01\r\n") << QByteArray("\x1b?M");
    QTest::newRow("current") << Kind::Current << QByteArray("20000") << QByteArray("current=20000\r\n")
                             << QByteArray("\x1b?C");
    QTest::newRow("delay") << Kind::Delay << QByteArray("150") << QByteArray("delay=150\r\n")
                           << QByteArray("\x1b?D");
    QTest::newRow("slides") << Kind::SlideCount << QByteArray("9") << QByteArray("slides=9\r\n")
                            << QByteArray("\x1b?N");
}

void TestBoardAnswers::linesAndQueries()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, query);

    QCOMPARE(BoardAnswers::line(kind, value), line);
    QCOMPARE(BoardAnswers::queryFor(kind), query);
    // Goes from kind to key and back, so a key changed on one side only is noticed.
    QCOMPARE(BoardAnswers::kindOfKeyBytes(BoardAnswers::keyOf(kind)), kind);
    // Other has neither key nor query, so there is nothing to send for it. This doesn't depend on
    // the row and is merely repeated.
    QVERIFY(BoardAnswers::queryFor(Kind::Other).isEmpty());
    QVERIFY(BoardAnswers::keyOf(Kind::Other).isEmpty());
}

QTEST_APPLESS_MAIN(TestBoardAnswers)

#include "tst_boardanswers.moc"
