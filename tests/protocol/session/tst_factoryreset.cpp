// The factory restore, from the session into a simulated kit on a real
// pseudo-terminal: the exact bytes on the wire, and what the kit's slots hold
// afterwards.

#include "sessionrig.h"
#include "wirebytes.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int ArrivalTimeoutMs = 30000;
// The session connected, with the board's answers in and its log cleared.
bool connectTo(SessionRig &rig, const QString &model)
{
    if (!rig.connectTo(model))
        return false;
    rig.board()->clearReceived();
    return rig.session.modelName() == model;
}

// A picture of the library as the panel shows it: every channel exactly 0 or 255.
QImage snapped(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int i = 0; i < image.width() * 3; ++i)
            line[i] = line[i] > 127 ? 255 : 0;
    }
    return image;
}

} // namespace

class TestFactoryReset : public QObject
{
    Q_OBJECT

private slots:
    void nothingWithoutImages_data();
    void nothingWithoutImages();
    void exactSequence_data();
    void exactSequence();
    void slotsHoldThePictures_data();
    void slotsHoldThePictures();
};

void TestFactoryReset::nothingWithoutImages_data()
{
    QTest::addColumn<QString>("model");
    for (const char *model : {"LS012B7DH02", "LS010B7DH04", "LS013B7DH03", "LS013B7DH06",
                              "LS011B7DH03"})
        QTest::newRow(model) << QString::fromLatin1(model);
}

void TestFactoryReset::nothingWithoutImages()
{
    QFETCH(QString, model);
    SessionRig rig;
    QVERIFY(connectTo(rig, model));
    QVERIFY(!rig.session.isResetable());

    rig.session.factoryReset();
    // Anything the restore wrote would reach the board before this marker.
    rig.session.getVersion();
    QVERIFY(QTest::qWaitFor([&] { return !rig.server.board()->received().isEmpty(); },
                            ArrivalTimeoutMs));
    QCOMPARE(rig.server.board()->received(), Esc + "?V");
}

void TestFactoryReset::exactSequence_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("images");

    QTest::newRow("LS027B7DH01") << "LS027B7DH01" << ":/lcd_images/bw_240x400" << 9;
    QTest::newRow("LPM027M128B") << "LPM027M128B" << ":/lcd_images/rgb_240x400" << 10;
}

void TestFactoryReset::exactSequence()
{
    QFETCH(QString, model);
    QFETCH(QString, folder);
    QFETCH(int, images);

    SessionRig rig;
    QVERIFY(connectTo(rig, model));
    QVERIFY(rig.session.isResetable());
    QCOMPARE(rig.session.imageFolder(), folder);

    const QDir dir(folder);
    const QStringList names = dir.entryList();
    QCOMPARE(names.size(), images);
    const int streamLength = modelCatalog.value(model).bytesPerImage();

    QByteArray expected;
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray stream = rig.session.encodeImage(QImage(dir.absoluteFilePath(names.at(i))));
        QCOMPARE(stream.size(), streamLength);
        expected += Esc + "c" + Esc + "c" + Esc + "D" + stream + Esc + "W" + QByteArray::number(i)
                + ',';
    }
    expected += Esc + "!N" + QByteArray::number(images) + ',' + Esc + "!D150," + Esc + "!C20000,"
            + Esc + "b";
    QCOMPARE(expected.size(), images * (streamLength + 10) + 22 + (images < 10 ? 1 : 2));

    rig.session.factoryReset();
    SimBoard *board = rig.server.board();
    QVERIFY(QTest::qWaitFor([&] { return board->resetCount() > 0; }, ArrivalTimeoutMs));
    // Compared in one piece would print megabytes on failure.
    QCOMPARE(board->received().size(), expected.size());
    QVERIFY(board->received() == expected);
    QCOMPARE(board->received().count(Esc + "!M"), 0);
    QCOMPARE(board->received().count(Esc + "L"), 0);
}

void TestFactoryReset::slotsHoldThePictures_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("turn"); // degrees clockwise from stored picture to panel

    QTest::newRow("LS013B7DH05") << "LS013B7DH05" << 6 << 180;
    QTest::newRow("LS018B7DH02") << "LS018B7DH02" << 3 << 0;
    QTest::newRow("LS044Q7DH01") << "LS044Q7DH01" << 6 << 90;
    QTest::newRow("LS027B7DH01") << "LS027B7DH01" << 9 << 90;
    QTest::newRow("LS032B7DD02") << "LS032B7DD02" << 6 << 0;
    QTest::newRow("LPM013M126A") << "LPM013M126A" << 8 << 0;
    QTest::newRow("LPM027M128B") << "LPM027M128B" << 10 << 90;
}

void TestFactoryReset::slotsHoldThePictures()
{
    QFETCH(QString, model);
    QFETCH(int, images);
    QFETCH(int, turn);

    SessionRig rig;
    QVERIFY(connectTo(rig, model));
    QVERIFY(rig.session.isResetable());
    SimBoard *board = rig.server.board();
    // The kit restarts on the last command, which the session sees as the device lost.
    connect(&rig.server, &PtyServer::resetRequested, &rig.server, &PtyServer::hangUp);

    rig.session.factoryReset();
    QVERIFY(QTest::qWaitFor([&] { return board->resetCount() > 0; }, ArrivalTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return rig.lost.count() > 0; }, ArrivalTimeoutMs));
    QCOMPARE(rig.lost.count(), 1);
    QVERIFY(!rig.session.isOpen());

    QCOMPARE(board->slideCount(), images);
    QCOMPARE(board->defaultDelay(), 150);
    QCOMPARE(board->defaultCurrent(), 20000);

    const ModelInfo panel = modelCatalog.value(model);
    const QDir dir(rig.session.imageFolder());
    const QStringList names = dir.entryList();
    QCOMPARE(names.size(), images);
    for (int i = 0; i < images; ++i) {
        const QImage stored(dir.absoluteFilePath(names.at(i)));
        QVERIFY(!stored.isNull());
        // Never scaled and no margin: the turned picture is exactly the panel's size.
        const QImage expected = snapped(stored.transformed(QTransform().rotate(turn)));
        QCOMPARE(expected.size(), QSize(panel.width, panel.height));
        const QImage shown = board->slotImage(i);
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("slot %1, %2").arg(i).arg(names.at(i))));
    }
    // Nothing beyond the library's pictures was written.
    QImage blank(panel.width, panel.height, QImage::Format_RGB888);
    blank.fill(Qt::black);
    QCOMPARE(board->slotImage(images), blank);
}

QTEST_GUILESS_MAIN(TestFactoryReset)

#include "tst_factoryreset.moc"
