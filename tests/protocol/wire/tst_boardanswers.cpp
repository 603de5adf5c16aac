#include "boardanswers.h"

#include <QtTest>

using Kind = BoardAnswers::Answer::Kind;
Q_DECLARE_METATYPE(Kind)

class TestBoardAnswers : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestBoardAnswers::decode_data()
{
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
    QTest::newRow("slides not a number") << QByteArray("slides") << QByteArray("many") << Kind::SlideCount << "many"
                                         << 0 << 0.0 << qint64(0);
    QTest::newRow("delay in ticks") << QByteArray("delay") << QByteArray("150") << Kind::Delay << "150" << 0 << 3.0
                                    << qint64(0);
    QTest::newRow("current in microamperes") << QByteArray("current") << QByteArray("20000") << Kind::Current
                                             << "20000" << 0 << 0.0 << qint64(200);
    QTest::newRow("current in milliamperes") << QByteArray("current") << QByteArray("49") << Kind::Current << "49"
                                             << 0 << 0.0 << qint64(490);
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

    const BoardAnswers::Answer answer = BoardAnswers::decode(key, value);
    QCOMPARE(answer.kind, kind);
    QCOMPARE(answer.text, text);
    QCOMPARE(answer.slides, slides);
    QCOMPARE(answer.delaySeconds, delaySeconds);
    QCOMPARE(answer.currentTenths, currentTenths);
}

QTEST_APPLESS_MAIN(TestBoardAnswers)

#include "tst_boardanswers.moc"
