// peltactl beside the window: for the same file and the same panel it sends
// byte for byte what the window sends for a dropped file, and its restore is
// the window's restore.

#include "droparea.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "modelinfo.h"
#include "peltactlrun.h"
#include "peltactltest.h"
#include "ptyserver.h"
#include "simboard.h"
#include "testpictures.h"

#include <QtTest>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <utility>

namespace {

// The window, connected to a simulated kit of its own.
class WindowRig
{
public:
    bool connectTo(const QString &model)
    {
        // The order matters: the model is set before the server starts, and the port name is read
        // only after start() has succeeded. The first failing step ends the chain.
        if (!server.board()->setModelName(model) || !server.start() || !window.connectToPort(server.portName()))
            return false;
        // Connected once the answers show and the connect burst has ended
        // with the recall of slot 0.
        auto *info = window.findChild<QLabel *>(QStringLiteral("lblLCDInfo"));
        // qWaitFor keeps the event loop running, so the window and the simulated kit can talk
        // while this waits. Both conditions are needed: the label can change while the burst is
        // still under way.
        const bool answered = QTest::qWaitFor(
                [this, info] {
                    return info->text() != QLatin1String("-")
                            && server.board()->received().endsWith(cmd("L0,"));
                },
                ArrivalTimeoutMs);
        // Starts the recording afresh, so that the next capture holds only what its own action
        // sent. The connect traffic, including the model query, is gone from here on.
        server.board()->clearReceived();
        return answered;
    }

    // What the window sends when the file is dropped on it.
    QByteArray drop(const QString &file)
    {
        // The events keep only a pointer to the mime data, so it has to outlive both sendEvent
        // calls.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        auto *area = window.findChild<DropArea *>(QStringLiteral("dropArea"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &drop);
        // Four bytes come on top of the image data. This is only a lower bound for the wait;
        // surplus bytes are still picked up by take().
        const int expected = 4 + server.board()->model().bytesPerImage();
        if (!QTest::qWaitFor([this, expected] { return server.board()->received().size() >= expected; },
                             ArrivalTimeoutMs))
            return "(upload missing)";
        return take();
    }

    // What the window sends for a confirmed restore.
    QByteArray restore()
    {
        // The answer is arranged before the click, because click() runs the connected slots before
        // it returns and the question may already be open by then.
        MessageBoxes::onNext(&window, 0, [](QMessageBox *box) {
            MessageBoxes::click(box, QStringLiteral("Yes, erase all data"));
        });
        window.findChild<QPushButton *>(QStringLiteral("btnRestore"))->click();
        // The count is compared with exactly 1, so this suits the first restore on a fresh rig.
        if (!QTest::qWaitFor([this] { return server.board()->resetCount() == 1; }, ArrivalTimeoutMs))
            return "(restore missing)";
        return take();
    }

    // Returns what has been recorded and empties the recording, so successive drops on one rig
    // don't run into each other. The short wait lets bytes beyond the expected ones arrive, so
    // that a comparison notices them.
    QByteArray take()
    {
        QTest::qWait(100);
        const QByteArray bytes = server.board()->received();
        server.board()->clearReceived();
        return bytes;
    }

    // Declared before the window and therefore destroyed after it: the port's other end is still
    // there while the window is torn down.
    PtyServer server;
    MainWindow window;
};

// Runs peltactl against a kit with the panel and returns what the kit received.
QByteArray peltactlSends(const QString &model, const QStringList &arguments, int expectedSize,
                         const PeltactlOptions &options = {}, bool resetDropsConnection = false)
{
    PtyServer kit;
    if (!kit.board()->setModelName(model) || !kit.start())
        return "(no kit)";
    if (resetDropsConnection) {
        // As the board does when it restarts.
        QObject::connect(&kit, &PtyServer::resetRequested, &kit,
                         [&kit] { QTimer::singleShot(0, &kit, &PtyServer::hangUp); });
    }
    const PeltactlRun run = runPeltactl(arguments + QStringList{QStringLiteral("-p"), kit.portName()}, options);
    // Any output on the error channel counts as a failure, even with exit code 0. The failure
    // texts are returned in place of the bytes, so the caller's QCOMPARE shows the reason.
    if (!run.finished || run.exitCode != 0 || !run.err.isEmpty())
        return "(peltactl failed: " + QByteArray::number(run.exitCode) + ' ' + run.err + ')';
    if (!QTest::qWaitFor([&kit, expectedSize] { return kit.board()->received().size() >= expectedSize; },
                         ArrivalTimeoutMs))
        return "(too little arrived) " + kit.board()->received().left(64);
    // Reaching the expected size isn't enough: this leaves time for surplus bytes, which would
    // make the comparison fail.
    QTest::qWait(100);
    return kit.board()->received();
}

QStringList models()
{
    // Monochrome, colour, and the panel that takes its pictures turned.
    return {QStringLiteral("LS027B7DH01"), QStringLiteral("LPM027M128B"), QStringLiteral("LS013B7DH05")};
}

} // namespace

// Each test records the window's bytes on one simulated kit, then runs peltactl against a second
// one and compares. What only one side sends is added to the expectation by hand.
class TestPeltactlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showSendsWhatWindowSends_data();
    void showSendsWhatWindowSends();
    void slideshowSendsWhatWindowSends_data();
    void slideshowSendsWhatWindowSends();
    void restoreSendsWhatWindowSends_data();
    void restoreSendsWhatWindowSends();

private:
    QTemporaryDir m_dir;
    QStringList m_pictures;
};

void TestPeltactlWindow::initTestCase()
{
    // A failure here keeps QtTest from running the test functions, so a missing program is
    // reported once instead of in every row.
    QVERIFY2(QFileInfo::exists(QStringLiteral(PELTACTL_PATH)), PELTACTL_PATH);
    QVERIFY(m_dir.isValid());
    m_pictures = TestPictures::writeKinds(m_dir.path());
    QVERIFY(!m_pictures.isEmpty());
}

void TestPeltactlWindow::showSendsWhatWindowSends_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("fromStandardInput");
    QTest::addColumn<QByteArray>("after");

    // Every model is paired with every picture. The list is already filled, since initTestCase
    // runs before the data functions.
    for (const QString &model : models()) {
        for (const QString &picture : std::as_const(m_pictures)) {
            QTest::addRow("%s, %s", qPrintable(model), qPrintable(picture))
                    << model << picture << QStringList() << false << QByteArray();
        }
    }
    QTest::newRow("from standard input") << "LPM027M128B" << "photo.jpg" << QStringList() << true << QByteArray();
    // Slots count from 1 on the command line and from 0 in the command, so slot 12 becomes W11.
    // The store command follows the picture.
    QTest::newRow("stored in a slot") << "LS013B7DH05" << "alpha.png"
                                      << QStringList{QStringLiteral("--slot"), QStringLiteral("12")} << false
                                      << cmd("W11,");
    QTest::newRow("stored in the last slot") << "LPM027M128B" << "indexed.png"
                                             << QStringList{QStringLiteral("--slot=56")} << false << cmd("W55,");
}

void TestPeltactlWindow::showSendsWhatWindowSends()
{
    QFETCH(QString, model);
    QFETCH(QString, picture);
    QFETCH(QStringList, options);
    QFETCH(bool, fromStandardInput);
    QFETCH(QByteArray, after);

    const QString file = m_dir.filePath(picture);
    WindowRig rig;
    QVERIFY(rig.connectTo(model));
    const QByteArray window = rig.drop(file);
    // Checks the exact size, since drop() waits only for a minimum. It also stops the test if
    // drop() returned its failure text instead of an upload.
    QCOMPARE(window.size(), 4 + modelCatalog.value(model).bytesPerImage());

    PeltactlOptions run;
    if (fromStandardInput)
        run.standardInputFile = file;
    const QStringList arguments = QStringList{QStringLiteral("show"), fromStandardInput ? QStringLiteral("-") : file}
                                  + options;
    // peltactl asks for the model on its own connection. The window asked while connecting, and
    // connectTo() discarded that, so the query is put in front here.
    const QByteArray expected = cmd("?M") + window + after;
    QCOMPARE(peltactlSends(model, arguments, expected.size(), run), expected);
}

void TestPeltactlWindow::slideshowSendsWhatWindowSends_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QByteArray>("delayCommand");

    // The delay is sent as a whole number, 50 to the unit: 1.5 * 50 = 75.
    QTest::newRow("colour, with delay") << "LPM027M128B" << "1.5" << cmd("!D75,");
    QTest::newRow("turned, without delay") << "LS013B7DH05" << QString() << QByteArray();
}

void TestPeltactlWindow::slideshowSendsWhatWindowSends()
{
    QFETCH(QString, model);
    QFETCH(QString, delay);
    QFETCH(QByteArray, delayCommand);

    WindowRig rig;
    QVERIFY(rig.connectTo(model));
    QByteArray expected = cmd("?M");
    QStringList arguments = {QStringLiteral("slideshow")};
    for (int slot = 0; slot < m_pictures.size(); ++slot) {
        const QString file = m_dir.filePath(m_pictures.at(slot));
        // Each picture is followed at once by its store command, with slots counted from 0. Two
        // pictures would give picture, W0, picture, W1, then the count 2. The chain begins with a
        // QByteArray, so each + appends instead of adding character codes.
        expected += rig.drop(file) + Esc + 'W' + QByteArray::number(slot) + ',';
        arguments << file;
    }
    // The number of pictures comes after all the uploads, and the delay last. Without a delay the
    // command is empty and adds nothing.
    expected += cmd("!N") + QByteArray::number(m_pictures.size()) + ',' + delayCommand;
    if (!delay.isEmpty())
        arguments << QStringLiteral("--delay") << delay;

    QCOMPARE(peltactlSends(model, arguments, expected.size()), expected);
}

void TestPeltactlWindow::restoreSendsWhatWindowSends_data()
{
    QTest::addColumn<QString>("model");
    for (const QString &model : models())
        QTest::newRow(qPrintable(model)) << model;
}

void TestPeltactlWindow::restoreSendsWhatWindowSends()
{
    QFETCH(QString, model);

    WindowRig rig;
    QVERIFY(rig.connectTo(model));
    const QByteArray window = rig.restore();
    // Also catches the failure text of restore(), which doesn't end with this command.
    QVERIFY(window.endsWith(cmd("b")));

    // The board restarts after the last byte and drops the connection: done.
    const QByteArray expected = cmd("?M") + window;
    // The final true makes the kit hang up on the reset. peltactl must still exit with 0 and print
    // no error, or peltactlSends() returns a failure text.
    QCOMPARE(peltactlSends(model, {QStringLiteral("restore"), QStringLiteral("--yes")}, expected.size(), {}, true),
             expected);
}

QTEST_MAIN(TestPeltactlWindow)

#include "tst_peltactlwindow.moc"
