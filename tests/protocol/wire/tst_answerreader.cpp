// The cutting of the board's bytes into answer lines, and the bound on a line
// that never ends.

#include "answerreader.h"

#include <QtTest>

namespace {

// The limit counts the bytes before the line feed: Limit bytes and a line feed are kept, Limit + 1
// bytes are dropped. The table below also has rows of fixed size, which hold only while the limit
// is at least 40000 and less than 80000.
constexpr int Limit = AnswerReader::MaxLineLength;

// Must match the reader's message to the letter, since QTest::ignoreMessage compares the whole
// text. The count is what had gathered when the reader gave up; bytes skipped after that are not
// in it.
QString droppedUnfinished(int bytes)
{
    return QStringLiteral("Dropped %1 bytes without a line feed; skipping to the next line").arg(bytes);
}

// Here the count takes in the line feed: Limit + 1 bytes and their line feed are reported as Limit
// + 2.
QString droppedComplete(int bytes)
{
    return QStringLiteral("Dropped an answer line of %1 bytes").arg(bytes);
}

// Counts the debug lines of the reader and hands every message on to the
// test's own handler, which knows the ignored ones.
class DebugCounter
{
public:
    // Only one counter may live at a time. A second one would get handle itself back as the
    // previous handler, and handle would then call itself without end.
    DebugCounter() { s_previous = qInstallMessageHandler(&DebugCounter::handle); s_count = 0; }
    // Puts the old handler back even when a failed QVERIFY2 or QCOMPARE returns early from the
    // test.
    ~DebugCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Both dropped texts begin with this word, so one prefix counts them both. The message is
        // passed on whether it was counted or not; otherwise QTest would never see the ignored
        // ones arrive.
        if (type == QtDebugMsg && message.startsWith(QLatin1String("Dropped")))
            ++s_count;
        s_previous(type, context, message);
    }

    // Static, because Qt takes a plain function pointer as handler and hands it no object.
    static QtMessageHandler s_previous;
    static int s_count;
};

QtMessageHandler DebugCounter::s_previous = nullptr;
int DebugCounter::s_count = 0;

// Every line the reader has ready.
QList<QByteArray> takeAll(AnswerReader &reader)
{
    QList<QByteArray> lines;
    QByteArray line;
    // Relies on takeLine returning false once no complete line is left; what is unfinished stays
    // in the reader.
    while (reader.takeLine(&line))
        lines.append(line);
    return lines;
}

} // namespace

class TestAnswerReader : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void splitAnywhere();
    void clearForgetsEverything();
};

void TestAnswerReader::lines_data()
{
    // Each piece is one call of append. The last column is the number of bytes of the unfinished
    // line still held after the last piece.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QStringList>("debugLines");
    QTest::addColumn<int>("pendingAfter");

    // The shortest unfinished line that is thrown away, and below it the longest that is kept.
    const QByteArray flood(Limit + 1, 'x');
    const QByteArray atLimit(Limit, 'x');

    QTest::newRow("one line")
            << QList<QByteArray>{"version=2.7\n"} << QList<QByteArray>{"version=2.7\n"} << QStringList() << 0;
    QTest::newRow("several lines at once")
            << QList<QByteArray>{"version=2.7\ndisplay_model=LS027B7DH01\r\ncurrent=20000\n"}
            << QList<QByteArray>{"version=2.7\n", "display_model=LS027B7DH01\r\n", "current=20000\n"}
            << QStringList() << 0;
    QTest::newRow("byte by byte")
            << QList<QByteArray>{"a", "=", "1", "\n", "b", "=", "2", "\n"}
            << QList<QByteArray>{"a=1\n", "b=2\n"} << QStringList() << 0;
    QTest::newRow("partial line waits for its end")
            << QList<QByteArray>{"slides=", "9"} << QList<QByteArray>() << QStringList() << 8;
    QTest::newRow("empty pieces change nothing")
            << QList<QByteArray>{"", "a=1\n", "", "b", ""} << QList<QByteArray>{"a=1\n"} << QStringList() << 1;
    QTest::newRow("empty lines are lines")
            << QList<QByteArray>{"\n\na=1\n"} << QList<QByteArray>{"\n", "\n", "a=1\n"} << QStringList() << 0;

    // The bound: a partial line of MaxLineLength bytes is still kept, one
    // byte more and it is thrown away with the rest of its line.
    QTest::newRow("partial line at the limit is kept")
            << QList<QByteArray>{atLimit, "\n"} << QList<QByteArray>{atLimit + "\n"} << QStringList() << 0;
    QTest::newRow("partial line over the limit in one piece")
            << QList<QByteArray>{flood, "rest of it\nversion=2.8\n"} << QList<QByteArray>{"version=2.8\n"}
            << QStringList{droppedUnfinished(Limit + 1)} << 0;
    // The first 40000 bytes are kept, the second piece makes 80000 and the line is dropped with
    // that count. The z and w pieces and the tail belong to the same line, so they vanish without
    // another message, and reading starts again after the line feed.
    QTest::newRow("partial line grows past the limit, dropped once")
            << (QList<QByteArray>() << QByteArray(40000, 'x') << QByteArray(40000, 'y')
                                    << QByteArray(40000, 'z') << QByteArray(70000, 'w')
                                    << "tail\nslides=3\n")
            << QList<QByteArray>{"slides=3\n"} << QStringList{droppedUnfinished(80000)} << 0;
    QTest::newRow("lines before the flood are kept")
            << QList<QByteArray>{"a=1\nb=2\n" + flood, "\nc=3\n"} << QList<QByteArray>{"a=1\n", "b=2\n", "c=3\n"}
            << QStringList{droppedUnfinished(Limit + 1)} << 0;
    // The skipping lasts over several pieces and ends inside the third: d=4 is read from the same
    // piece, and the two bytes of "e=" stay pending.
    QTest::newRow("next line read in the piece that ends the flood")
            << QList<QByteArray>{flood, "more", "\nd=4\ne="} << QList<QByteArray>{"d=4\n"}
            << QStringList{droppedUnfinished(Limit + 1)} << 2;
    // The line feed between the floods ends the skipping, so the second is measured afresh and
    // reported with its own count.
    QTest::newRow("a second flood is a new line, dropped again")
            << QList<QByteArray>{flood, "\n", flood + "x", "\nf=5\n"} << QList<QByteArray>{"f=5\n"}
            << QStringList{droppedUnfinished(Limit + 1), droppedUnfinished(Limit + 2)} << 0;

    // A complete line arrives in one piece: kept up to the limit, dropped past it.
    QTest::newRow("long complete line at the limit")
            << QList<QByteArray>{"a=1\n" + atLimit + "\nb=2\n"}
            << QList<QByteArray>{"a=1\n", atLimit + "\n", "b=2\n"} << QStringList() << 0;
    QTest::newRow("complete line over the limit")
            << QList<QByteArray>{"a=1\n" + flood + "\nb=2\n"} << QList<QByteArray>{"a=1\n", "b=2\n"}
            << QStringList{droppedComplete(Limit + 2)} << 0;
}

void TestAnswerReader::lines()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QStringList, debugLines);
    QFETCH(int, pendingAfter);

    // Must come before the reader gets its bytes. A message announced here that never arrives
    // fails the test.
    for (const QString &text : debugLines)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(text));
    // An unexpected debug line does not fail a test by itself. The counter finds those, such as a
    // flood reported once for each of its pieces.
    DebugCounter counter;
    AnswerReader reader;
    QList<QByteArray> lines;
    for (const QByteArray &piece : pieces) {
        reader.append(piece);
        lines += takeAll(reader);
        // Whatever arrives, no more than one partial line waits.
        QVERIFY2(reader.pendingBytes() <= Limit, qPrintable(QString::number(reader.pendingBytes())));
    }
    QCOMPARE(lines, expected);
    QCOMPARE(counter.count(), debugLines.size());
    QCOMPARE(reader.pendingBytes(), pendingAfter);
}

// The same answers however the bytes are cut into pieces.
void TestAnswerReader::splitAnywhere()
{
    const QByteArray text("version=2.7\ndisplay_model=LPM027M128B\r\n\ncurrent=20000\nslides=9\n");
    const QList<QByteArray> expected{"version=2.7\n", "display_model=LPM027M128B\r\n", "\n", "current=20000\n",
                                     "slides=9\n"};
    // Tries each pair of cuts, equal ones and both ends included, so that pieces may be empty. The
    // text has 63 bytes, which makes 64 * 65 / 2 = 2080 pairs, among them cuts between a carriage
    // return and its line feed.
    for (int first = 0; first <= text.size(); ++first) {
        for (int second = first; second <= text.size(); ++second) {
            AnswerReader reader;
            QList<QByteArray> lines;
            for (const QByteArray &piece :
                 {text.left(first), text.mid(first, second - first), text.mid(second)}) {
                reader.append(piece);
                lines += takeAll(reader);
            }
            QVERIFY2(lines == expected, qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
            QCOMPARE(reader.pendingBytes(), 0);
        }
    }
}

void TestAnswerReader::clearForgetsEverything()
{
    AnswerReader reader;
    // Two complete lines and an unfinished one are left untaken, so clear has to drop both sorts.
    reader.append("a=1\nb=2\nc=");
    reader.clear();
    QCOMPARE(takeAll(reader), QList<QByteArray>());
    QCOMPARE(reader.pendingBytes(), 0);

    // A line being skipped is forgotten too: what follows is read from its start.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(droppedUnfinished(Limit + 1)));
    reader.append(QByteArray(Limit + 1, 'x'));
    QVERIFY(reader.isSkippingLine());
    reader.clear();
    QVERIFY(!reader.isSkippingLine());
    // If clear left the skipping on, this line would be swallowed as the end of the flood.
    reader.append("d=4\n");
    QCOMPARE(takeAll(reader), QList<QByteArray>{"d=4\n"});
}

QTEST_GUILESS_MAIN(TestAnswerReader)
#include "tst_answerreader.moc"
