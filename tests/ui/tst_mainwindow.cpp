/*
 * Tests a live MainWindow by working its controls and comparing what the widgets then show with
 * the exact bytes that reach a simulated board. connectWindow() ties m_window to the port of
 * m_server; tests of single commands then empty the board's record with takeReceived(), act, and
 * read the record again, so that only the bytes of that action are compared. Traffic the other way
 * is pushed in with sendRaw(). Message boxes and the connect dialog hold up the code that opens
 * them, so their answers are armed before the click that brings them up.
 */
#include "connectdialog.h"
#include "droparea.h"
#include "imageencoder.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "portaccess.h"
#include "ptyserver.h"
#include "simboard.h"
#include "tavikprotocol.h"
#include "wirebytes.h"

#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

namespace {

// Generous: only ever reached when something is broken.
constexpr int TimeoutMs = 20000;

// Answers the next modal box with the button whose text is given, or with
// Escape when the text is empty, and notes the box's title and text.
struct BoxAnswer
{
    QString title;
    QString text;
    QString informativeText;
    // In the order box->buttons() gives them. The list is appended to and connectDialogs below is
    // added to, so each expected box needs a fresh BoxAnswer.
    QStringList buttons;
    QString defaultButton;
    // Written only on the Escape path: true if the box was still open after the key. With a named
    // answer it keeps its initial false.
    bool survivedEscape = false;
    int connectDialogs = 0; // alive while the box showed
};

// Arms a handler and returns at once. Call it before the action that opens the box, as that action
// does not go on until the box is answered. The handler writes through seen, so the BoxAnswer must
// outlive the box; a local of the test that makes the blocking call does.
void answerNextBox(QObject *context, const QString &buttonText, BoxAnswer *seen)
{
    MessageBoxes::onNext(context, 0, [=](QMessageBox *box) {
        seen->title = box->windowTitle();
        // Looks at all widgets of the application, not only visible ones, so a dialog that is
        // closed but not yet deleted is counted too.
        for (QWidget *widget : QApplication::allWidgets())
            seen->connectDialogs += qobject_cast<ConnectDialog *>(widget) ? 1 : 0;
        seen->text = box->text();
        seen->informativeText = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            seen->buttons << button->text();
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (buttonText.isEmpty()) {
            // A box without an Escape button ignores the key; the default answers then.
            QTest::keyClick(box, Qt::Key_Escape);
            // Must be read before the default button is clicked, because that click closes the
            // box. Without the click the caller would stay blocked in the box.
            seen->survivedEscape = box->isVisible();
            if (box->isVisible() && box->defaultButton())
                box->defaultButton()->click();
            return;
        }
        MessageBoxes::click(box, buttonText);
    });
}

// Accepts or rejects the connect dialog once it runs.
void answerConnectDialog(QObject *context, bool accept)
{
    // Tries again every 10 ms, as the dialog is not up yet when this is called. While there is no
    // active modal widget, or it is of another class, the timer is armed anew; after one answer
    // the polling ends. With context as the receiver, no try runs once that object is gone.
    QTimer::singleShot(10, context, [=] {
        auto *dialog = qobject_cast<ConnectDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerConnectDialog(context, accept);
            return;
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// The window driven as a user would, against a simulated kit on a real
// pseudo-terminal.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function and, where there is a
    // _data() twin, around each of its rows.
    void init();
    void cleanup();

    void connectShowsBoard_data();
    void connectShowsBoard();
    void connectThroughDialog();
    void connectFailureIsReported_data();
    void connectFailureIsReported();
    void failedConnectThroughDialog();
    void connectThenCancelDisconnects();
    void values_data();
    void values();
    void otherKeysChangeNothing_data();
    void otherKeysChangeNothing();
    void commands_data();
    void commands();
    void recallClearsDropArea();
    void fillRedOnColourPanel();
    void droppedPictureReachesPanel();
    void bigPictureKeepsLayout();
    void restoreConfirmation_data();
    void restoreConfirmation();
    void pulledKitDisconnects();
    void disconnectRightAfterDropsDeliversEverything();
    void aboutShowsProgramVersion();

private:
    template<typename T>
    T *child(const char *name)
    {
        // Searches at any depth and returns null unless both the object name and the type T match,
        // so the names used in the tests have to follow the form.
        return m_window->findChild<T *>(QLatin1String(name));
    }
    bool connectWindow();
    void dropImage(const QImage &image);
    // What the board received since the last call: at least expectedSize bytes
    // unless they never come.
    QByteArray takeReceived(int expectedSize = 0);
    QString stateSnapshot();

    PtyServer *m_server = nullptr;
    MainWindow *m_window = nullptr;
};

void TestMainWindow::init()
{
    m_server = new PtyServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // Set before any connect, because the window asks for the version while connecting. The tests
    // look for this very text in lblVersion.
    m_server->board()->setFirmwareVersion(QStringLiteral("2.7-sim"));
    m_window = new MainWindow;
    m_window->show();
}

void TestMainWindow::cleanup()
{
    // The window goes first, so that it is taken down while the server at the other end of its
    // port still exists.
    delete m_window;
    m_window = nullptr;
    delete m_server;
    m_server = nullptr;
    // The source is static and would outlast the window, so one test's list is cleared before the
    // next test runs.
    ConnectDialog::setDevkitSource({});
}

// Returns false if the port does not open or the answers do not come in time. It is a plain bool
// because a failing QVERIFY in here would leave only this helper, not the test that calls it.
bool TestMainWindow::connectWindow()
{
    if (!m_window->connectToPort(m_server->portName()))
        return false;
    // The five answers have arrived once the slide count shows, and the
    // connect burst ends with the recall of slot 0.
    return QTest::qWaitFor(
            [this] {
                // Both halves are needed: the label shows that the answers came back, the ending
                // shows that the last command went out. The record is not cleared, so
                // connectShowsBoard() can still compare the whole burst.
                return child<QLabel>("lblLCDInfo")->text() != QLatin1String("-")
                        && m_server->board()->received().endsWith(Esc + "L0,");
            },
            TimeoutMs);
}

// Hands over the board's record and empties it. A wait that runs out only logs a warning and
// returns what there is, so that the caller's comparison shows the difference. With expectedSize 0
// the first wait ends at once and just the short pause remains.
QByteArray TestMainWindow::takeReceived(int expectedSize)
{
    // Whatever is on its way arrives first; then a moment for anything more.
    if (!QTest::qWaitFor([&] { return m_server->board()->received().size() >= expectedSize; },
                         TimeoutMs))
        qWarning() << "expected at least" << expectedSize << "bytes";
    // Gives surplus bytes time to show up. Without the pause a command that sends too much could
    // pass, and its tail would turn up in the next call.
    QTest::qWait(50);
    const QByteArray bytes = m_server->board()->received();
    m_server->board()->clearReceived();
    return bytes;
}

// Joins the shown values into one string, so that a single comparison tells whether anything
// moved. Slider and number display are both in it because they can differ: the slider stops at its
// limits, the display does not.
QString TestMainWindow::stateSnapshot()
{
    return QStringList{child<QLabel>("lblVersion")->text(), child<QLabel>("lblModel")->text(),
                       child<QLabel>("lblLCDInfo")->text(),
                       QString::number(child<QSpinBox>("spnCount")->value()),
                       QString::number(child<QDoubleSpinBox>("spnDelay")->value()),
                       QString::number(child<QSlider>("sldLEDCurrent")->value()),
                       QString::number(child<QLCDNumber>("lcdLEDCurrent")->value())}
            .join(QLatin1Char('|'));
}

void TestMainWindow::connectShowsBoard_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("info");
    // Whether btnRestore is enabled for this model once connected.
    QTest::addColumn<bool>("restorable");

    QTest::newRow("LS027B7DH01") << "LS027B7DH01" << "400x240 Monochrome" << true;
    QTest::newRow("LPM027M128B") << "LPM027M128B" << "400x240 RGB" << true;
    QTest::newRow("LS013B7DH06") << "LS013B7DH06" << "128x128 RGB" << false;
    QTest::newRow("LS011B7DH03") << "LS011B7DH03" << "160x68 Monochrome" << false;
}

void TestMainWindow::connectShowsBoard()
{
    QFETCH(QString, model);
    QFETCH(QString, info);
    QFETCH(bool, restorable);

    // Has to come before the connect, since the window reads the model in the connect burst.
    QVERIFY(m_server->board()->setModelName(model));
    QVERIFY(connectWindow());

    // The order is part of the check: clear the screen, ask for version, model, current, delay and
    // slide count, then recall slot 0, which the window calls slot 1.
    const QByteArray burst = Esc + "c" + Esc + "?V" + Esc + "?M" + Esc + "?C" + Esc + "?D" + Esc
            + "?N" + Esc + "L0,";
    QCOMPARE(takeReceived(burst.size()), burst);
    QCOMPARE(child<QLabel>("lblVersion")->text(), QStringLiteral("2.7-sim"));
    QCOMPARE(child<QLabel>("lblModel")->text(), model);
    QCOMPARE(child<QLabel>("lblLCDInfo")->text(), info);
    // These limits replace the 99 that both boxes start with. Slots 1 to 25 are 0 to 24 on the
    // wire, and the slide count may go one further, to 26.
    QCOMPARE(child<QSpinBox>("spnSlot")->maximum(), 25);
    QCOMPARE(child<QSpinBox>("spnCount")->maximum(), 26);
    // Shown and sent units differ: 3.0 s is 150 steps of 0.02 s, and slider position 200 is 20000
    // microamperes in steps of 100.
    QCOMPARE(child<QDoubleSpinBox>("spnDelay")->value(), 3.0);
    QCOMPARE(child<QSlider>("sldLEDCurrent")->value(), 200);

    QVERIFY(child<QWidget>("btnDisconnect")->isEnabled());
    QVERIFY(child<QWidget>("mainControls")->isEnabled());
    // isEnabledTo() looks at the button and the parents between it and the window, isHidden() at
    // the button itself. Connecting enables this button, yet it stays hidden.
    QVERIFY(child<QWidget>("btnChangeModel")->isEnabledTo(m_window));
    QVERIFY(child<QWidget>("btnChangeModel")->isHidden());
    QCOMPARE(child<QWidget>("btnRestore")->isEnabled(), restorable);
    QVERIFY(!child<QWidget>("btnUpdate")->isEnabled());
}

void TestMainWindow::connectThroughDialog()
{
    const QString port = m_server->portName();
    // Makes the simulated port the one entry the dialog can offer. The port name is captured by
    // value, so the source holds its own copy.
    ConnectDialog::setDevkitSource([port] {
        return QList<ConnectDialog::Devkit>{{QStringLiteral("sim"), QStringLiteral("ORVA-SIM"), port}};
    });
    answerConnectDialog(this, true);
    child<QPushButton>("btnConnect")->click();

    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblVersion")->text(), QStringLiteral("2.7-sim"),
                              TimeoutMs);
    QVERIFY(child<QWidget>("mainControls")->isEnabled());
    // The dialog must be deleted after use, not just closed; otherwise each connect would leave
    // one more child in the window.
    QVERIFY(m_window->findChildren<ConnectDialog *>().isEmpty());
}

// The box keeps its words; the system's reason comes as its informative
// text, and for a port the user may not open, how to get access.
void TestMainWindow::connectFailureIsReported_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("kind"); // what the test puts at the port's path first
    QTest::addColumn<QString>("reason");

    // strerror() supplies the expected wording, so the row does not depend on how the system
    // phrases its errors.
    QTest::newRow("no such port") << "/dev/no-such-kit" << "nothing"
                                  << QString::fromLocal8Bit(std::strerror(ENOENT));
    // The file made for this row is a regular file too, yet the permission reason is expected: the
    // refused open wins over the kind of file.
    QTest::newRow("no permission") << "forbidden-kit" << "forbidden"
                                   << QString::fromLocal8Bit(std::strerror(EACCES)) + QLatin1Char('\n')
                                              + PortAccess::accessHint(QSerialPort::PermissionError);
    // The system's reasons ("Inappropriate ioctl for device") would not say it.
    QTest::newRow("regular file") << "notes.txt" << "file" << "Not a serial port (a regular file)";
    QTest::newRow("folder") << "pictures" << "folder" << "Not a serial port (a folder)";
}

// In the rows that put something at the path, port starts as a bare name and becomes the full path
// inside dir. The box is answered while connectToPort() is still running, so everything noted in
// seen can be checked right after the call.
void TestMainWindow::connectFailureIsReported()
{
    QFETCH(QString, port);
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const bool forbidden = kind == QLatin1String("forbidden");
    if (kind == QLatin1String("file")) {
        QFile file(dir.filePath(port));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a kit\n");
        port = file.fileName();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(port));
        port = dir.filePath(port);
    } else if (forbidden) {
        // A file nobody may open, in a folder anybody may pass through.
        QFile file(dir.filePath(port));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty set of flags is mode 000, which refuses even the owner; root is not held by it.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        // QTemporaryDir makes its folder for the owner alone. Without the added execute bits,
        // another user would already fail at looking up the path and not at the file itself.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                          | QFileDevice::ExeOther));
        port = file.fileName();
    }

    BoxAnswer seen;
    answerNextBox(this, QStringLiteral("OK"), &seen);
#ifdef Q_OS_LINUX
    // Permissions do not hold for root; the open is tried as nobody then.
    const bool asNobody = forbidden && ::geteuid() == 0;
    // setfsuid() changes just the identity used for file access, so the process stays root and can
    // switch back. Leaving 0 also takes away root's power to override file permissions, which is
    // what lets the open fail with EACCES.
    if (asNobody)
        ::setfsuid(65534);
#else
    // With no such switch at hand, the row cannot be tried under root and is skipped.
    if (forbidden && ::geteuid() == 0)
        QSKIP("permissions do not hold for root");
#endif
    const bool opened = m_window->connectToPort(port);
#ifdef Q_OS_LINUX
    // Undone before the first check: a failing QVERIFY returns from the function and would leave
    // the later tests without root's file access.
    if (asNobody)
        ::setfsuid(0);
#endif
    QVERIFY(!opened);

    QCOMPARE(seen.title, QStringLiteral("Failed to open port"));
    QCOMPARE(seen.text, QStringLiteral("Port could not be opened, please make sure you have the "
                                       "correct system permissions to access it, and no other "
                                       "program is using it."));
    QCOMPARE(seen.informativeText, reason);
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
    QVERIFY(!child<QWidget>("btnDisconnect")->isEnabled());
}

void TestMainWindow::failedConnectThroughDialog()
{
    ConnectDialog::setDevkitSource([] {
        return QList<ConnectDialog::Devkit>{
                {QStringLiteral("gone"), QStringLiteral("ORVA-GONE"), QStringLiteral("/dev/no-such-kit")}};
    });
    // Two answers are armed for one click: the dialog is accepted, then the box about the failed
    // open gets OK. They do not get in each other's way, because answerConnectDialog() acts on
    // nothing but a ConnectDialog.
    answerConnectDialog(this, true);
    BoxAnswer seen;
    answerNextBox(this, QStringLiteral("OK"), &seen);
    child<QPushButton>("btnConnect")->click();

    QCOMPARE(seen.title, QStringLiteral("Failed to open port"));
    // The dialog lives until the whole sequence is over, then goes.
    QCOMPARE(seen.connectDialogs, 1);
    QVERIFY(m_window->findChildren<ConnectDialog *>().isEmpty());
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
}

// Clicking Connect in a connected window gives up the present connection even if the dialog is
// then cancelled. The checks follow without a wait, as the disconnect is complete when click()
// returns.
void TestMainWindow::connectThenCancelDisconnects()
{
    QVERIFY(connectWindow());
    ConnectDialog::setDevkitSource([] { return QList<ConnectDialog::Devkit>(); });
    answerConnectDialog(this, false);
    child<QPushButton>("btnConnect")->click();

    for (const char *label : {"lblVersion", "lblModel", "lblLCDInfo"})
        QCOMPARE(child<QLabel>(label)->text(), QStringLiteral("-"));
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
    QVERIFY(!child<QWidget>("btnDisconnect")->isEnabled());
    QVERIFY(!child<QWidget>("btnRestore")->isEnabled());
    QVERIFY(!child<QWidget>("btnChangeModel")->isEnabledTo(m_window));
    QVERIFY(child<QWidget>("btnConnect")->isEnabled());
    // Values the board reported stay where they are.
    QCOMPARE(child<QSpinBox>("spnSlot")->maximum(), 25);
}

// line is what the board sends, slider and display are what the window makes of it, and sent is
// what goes back. The slider counts tenths of a milliampere from 10 to 250, the display shows the
// value before it is limited, and the reply is the slider position times 100, in microamperes.
void TestMainWindow::values_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("display");
    QTest::addColumn<QByteArray>("sent");

    // 15000 / 100 = 150 on the slider, 150 / 10 = 15.0 on the display, and 150 * 100 = 15000 goes
    // back.
    QTest::newRow("current in microamperes") << QByteArray("current=15000") << 150 << 15.0
                                             << Esc + "B15000,";
    // The slider already stands at 200 after connecting, so it does not move and nothing is sent.
    QTest::newRow("current unchanged") << QByteArray("current=20000") << 200 << 20.0
                                       << QByteArray();
    QTest::newRow("current in milliamperes") << QByteArray("current=15") << 150 << 15.0
                                             << Esc + "B15000,";
    // The smallest value read as microamperes. 50 / 100 is 0 in whole steps, so the display shows
    // 0.0, while the slider stops at 10 and sends 10 * 100 = 1000.
    QTest::newRow("current 50 means microamperes") << QByteArray("current=50") << 10 << 0.0
                                                   << Esc + "B1000,";
    // 49 mA would be 490 steps. The slider stops at 250 and sends 25000, but the display still
    // shows 49.0.
    QTest::newRow("current 49 means milliamperes") << QByteArray("current=49") << 250 << 49.0
                                                   << Esc + "B25000,";
    // Text that is no number acts like 0: the display shows 0.0 and the slider goes to its
    // minimum.
    QTest::newRow("current not a number") << QByteArray("current=lots") << 10 << 0.0
                                          << Esc + "B1000,";
    // Ten times this is past the range of int; the slider holds its minimum.
    QTest::newRow("current far below zero") << QByteArray("current=-789855780") << 10 << -789855780.0
                                            << Esc + "B1000,";
    // Spaces around key and value and the CR before the newline are dropped, leaving 12300 / 100 =
    // 123 steps.
    QTest::newRow("current with CRLF and spaces") << QByteArray(" current = 12300 \r")
                                                  << 123 << 12.3 << Esc + "B12300,";
}

void TestMainWindow::values()
{
    QFETCH(QByteArray, line);
    QFETCH(int, slider);
    QFETCH(double, display);
    QFETCH(QByteArray, sent);

    QVERIFY(connectWindow());
    // Discards the connect burst, so that the last comparison sees only what the received line
    // caused.
    takeReceived();
    m_server->sendRaw(line + "\n");

    QTRY_COMPARE_WITH_TIMEOUT(child<QSlider>("sldLEDCurrent")->value(), slider, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLCDNumber>("lcdLEDCurrent")->value(), display, TimeoutMs);
    QCOMPARE(takeReceived(sent.size()), sent);
}

void TestMainWindow::otherKeysChangeNothing_data()
{
    QTest::addColumn<QByteArray>("lines");
    // Empty if nothing may change, otherwise a widget's object name and its new value, which the
    // test splits at the first '='.
    QTest::addColumn<QString>("expectedChange");

    QTest::newRow("unknown key") << QByteArray("colour=Red\n") << QString();
    // Keys are matched by exact case, so neither of the two lines has an effect.
    QTest::newRow("key in other case") << QByteArray("Version=9.9\nCURRENT=1000\n") << QString();
    // A line needs exactly one '='; with two or none it is ignored.
    QTest::newRow("malformed") << QByteArray("version=a=b\nversion\n") << QString();
    QTest::newRow("unknown model") << QByteArray("display_model=LS999\n")
                                   << QStringLiteral("lblModel=LS999");
    QTest::newRow("slides") << QByteArray("slides=7\n") << QStringLiteral("spnCount=7");
    // The box drops from the 4 set by the test to its minimum of 1.
    QTest::newRow("slides not a number") << QByteArray("slides=x\n")
                                         << QStringLiteral("spnCount=1");
    // The delay counts steps of 0.02 s: 150 * 0.02 = 3 and 29 * 0.02 = 0.58. A delay of 0 is held
    // at the box's minimum, 0.02.
    QTest::newRow("delay 150") << QByteArray("delay=150\n")
                               << QStringLiteral("spnDelay=3");
    QTest::newRow("delay 0") << QByteArray("delay=0\n") << QStringLiteral("spnDelay=0.02");
    QTest::newRow("delay 29") << QByteArray("delay=29\n") << QStringLiteral("spnDelay=0.58");
    QTest::newRow("version") << QByteArray("version = 3.1 beta\r\n")
                             << QStringLiteral("lblVersion=3.1 beta");
}

void TestMainWindow::otherKeysChangeNothing()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, expectedChange);

    QVERIFY(connectWindow());
    // Neither value occurs among the expected ones, so each listed change really alters the
    // snapshot.
    child<QSpinBox>("spnCount")->setValue(4);
    child<QDoubleSpinBox>("spnDelay")->setValue(1.0);
    const QString before = stateSnapshot();
    takeReceived();

    // The unknown key ping marks the end. Lines are handled in order, so once valueReceived
    // reports it, the lines before it have had their effect; a row that expects no change would
    // otherwise be compared too early.
    m_server->sendRaw(lines + "ping=1\n");
    QSignalSpy spy(m_window->findChild<TavikProtocol *>(), &TavikProtocol::valueReceived);
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().first().toByteArray() == "ping",
                             TimeoutMs);

    QString after = stateSnapshot();
    if (!expectedChange.isEmpty()) {
        const QString name = expectedChange.section(QLatin1Char('='), 0, 0);
        const QString value = expectedChange.section(QLatin1Char('='), 1);
        QWidget *widget = m_window->findChild<QWidget *>(name);
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), value);
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            QCOMPARE(spin->value(), value.toInt());
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
            QCOMPARE(spin->value(), value.toDouble());
        QVERIFY(after != before);
    } else {
        QCOMPARE(after, before);
    }
    // Nothing here goes back to the board.
    QCOMPARE(takeReceived(), QByteArray());
}

void TestMainWindow::commands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("delay");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QByteArray>("sent");

    // Slots count from 1 in the window and from 0 on the wire, so 1 becomes L0 and 25 becomes W24.
    QTest::newRow("recall slot 1") << "btnRecall" << 1 << 1 << 3.0 << "Black" << Esc + "L0,";
    QTest::newRow("store slot 25") << "btnStore" << 25 << 1 << 3.0 << "Black" << Esc + "W24,";
    // The slide count goes out as it is, the delay in steps of 0.02 s: 3.00 / 0.02 = 150. The next
    // row uses the largest values both boxes allow, where 5.10 / 0.02 = 255.
    QTest::newRow("slide settings 5, 3.00 s")
            << "btnSetSlideSettings" << 1 << 5 << 3.0 << "Black" << Esc + "!N5," + Esc + "!D150,";
    QTest::newRow("slide settings 5.10 s")
            << "btnSetSlideSettings" << 1 << 26 << 5.1 << "Black" << Esc + "!N26," + Esc + "!D255,";
    // 0.58 has no exact binary form, so a conversion can land just below 29. The row demands 29,
    // not a cut-off 28.
    QTest::newRow("slide settings 0.58 s")
            << "btnSetSlideSettings" << 1 << 2 << 0.58 << "Black" << Esc + "!N2," + Esc + "!D29,";
    QTest::newRow("clear") << "btnClearScreen" << 1 << 1 << 3.0 << "Black" << Esc + "c";
    // The colour codes add 1 for red, 2 for green and 4 for blue: magenta is 1 + 4 = 5, white 1 +
    // 2 + 4 = 7.
    QTest::newRow("fill magenta") << "btnFillScreen" << 1 << 1 << 3.0 << "Magenta" << Esc + "F5,";
    QTest::newRow("fill white") << "btnFillScreen" << 1 << 1 << 3.0 << "White" << Esc + "F7,";
    // The current goes first, 200 * 100 = 20000 from the slider, and the byte that switches on
    // follows it.
    QTest::newRow("LED on") << "btnLEDOn" << 1 << 1 << 3.0 << "Black"
                            << Esc + "B20000," + QByteArray("\x0e");
    QTest::newRow("LED off") << "btnLEDOff" << 1 << 1 << 3.0 << "Black" << QByteArray("\x0f");
    QTest::newRow("default current") << "btnSetDefCurrent" << 1 << 1 << 3.0 << "Black"
                                     << Esc + "!C20000,";
    QTest::newRow("update firmware does nothing")
            << "btnUpdate" << 1 << 1 << 3.0 << "Black" << QByteArray();
}

void TestMainWindow::commands()
{
    QFETCH(QString, button);
    QFETCH(int, slot);
    QFETCH(int, count);
    QFETCH(double, delay);
    QFETCH(QString, colour);
    QFETCH(QByteArray, sent);

    QVERIFY(connectWindow());
    // The inputs are set after connecting, because the board's answers overwrite count and delay
    // and move the limits of slot and count.
    child<QSpinBox>("spnSlot")->setValue(slot);
    child<QSpinBox>("spnCount")->setValue(count);
    child<QDoubleSpinBox>("spnDelay")->setValue(delay);
    child<QComboBox>("cbColor")->setCurrentText(colour);
    // Empties the record so that only the bytes of the button remain to be compared.
    takeReceived();

    auto *target = m_window->findChild<QPushButton *>(button);
    QVERIFY(target);
    target->click();
    QCOMPARE(takeReceived(sent.size()), sent);
}

void TestMainWindow::recallClearsDropArea()
{
    QVERIFY(connectWindow());
    auto *area = child<DropArea>("dropArea");
    area->setText(QStringLiteral("Invalid image file"));
    child<QPushButton>("btnRecall")->click();
    // Compared without a wait: the prompt is back by the time click() returns.
    QCOMPARE(area->text(), QStringLiteral("<Drop Images Here>"));
}

void TestMainWindow::fillRedOnColourPanel()
{
    m_server->board()->setModelName(QStringLiteral("LPM027M128B"));
    QVERIFY(connectWindow());
    child<QComboBox>("cbColor")->setCurrentText(QStringLiteral("Red"));
    child<QPushButton>("btnFillScreen")->click();

    // Size and pixel format have to match the simulated screen, since images that differ in either
    // do not compare equal.
    QImage red(400, 240, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->board()->screen(), red, TimeoutMs);
}

void TestMainWindow::droppedPictureReachesPanel()
{
    m_server->board()->setModelName(QStringLiteral("LPM027M128B"));
    QVERIFY(connectWindow());

    // A picture of the panel's own colours and size comes through unchanged.
    QImage picture(400, 240, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Blocks of 25 by 30 pixels run through the eight codes. At x = 60, y = 95 the code is
            // (2 + 3) % 8 = 5, so red and blue are on. A shifted picture or swapped channels would
            // not match.
            const int code = (x / 25 + y / 30) % 8;
            picture.setPixelColor(x, y, QColor(code & 1 ? 255 : 0, code & 2 ? 255 : 0,
                                               code & 4 ? 255 : 0));
        }
    }
    dropImage(picture);

    auto *area = child<DropArea>("dropArea");
    QVERIFY(!area->pixmap(Qt::ReturnByValue).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->board()->screen(), picture, TimeoutMs);
    // The picture shows for half a second, then the prompt is back.
    QTRY_COMPARE_WITH_TIMEOUT(area->text(), QStringLiteral("<Drop Images Here>"), TimeoutMs);
    QVERIFY(area->pixmap(Qt::ReturnByValue).isNull());
}

// A photo far larger than the window shows cropped: neither the window nor
// any of its controls moves.
void TestMainWindow::bigPictureKeepsLayout()
{
    // Lists the window's size and the place and size of each visible named widget as text, so that
    // a mismatch names the widget that moved. Positions are mapped to the window, because those
    // relative to a parent would hide a move of the parent.
    auto layoutSnapshot = [this] {
        // Each layout that settles asks its parent's layout to settle next.
        for (int level = 0; level < 10; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStringList geometries{QStringLiteral("window %1x%2").arg(m_window->width()).arg(m_window->height())};
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->objectName().isEmpty())
                continue;
            const QRect rect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
            geometries << QStringLiteral("%1 %2,%3 %4x%5")
                                  .arg(widget->objectName())
                                  .arg(rect.x())
                                  .arg(rect.y())
                                  .arg(rect.width())
                                  .arg(rect.height());
        }
        return geometries;
    };
    // The drop area takes drops while a kit is connected.
    QVERIFY(connectWindow());
    // Taken after connecting, as the labels filled in by the board's answers can shift the layout
    // on their own.
    const QStringList before = layoutSnapshot();

    QImage photo(6000, 4000, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    dropImage(photo);
    // The label keeps the picture at full size; the crop is only in what is painted.
    QCOMPARE(child<DropArea>("dropArea")->pixmap(Qt::ReturnByValue).size(), QSize(6000, 4000));
    QCOMPARE(layoutSnapshot(), before);
}

// Sends a drag's two events by hand, enter before drop as in a real one. sendEvent() returns after
// the event is handled, so data may live on the stack and the drop area has dealt with the image
// when this returns.
void TestMainWindow::dropImage(const QImage &image)
{
    QMimeData data;
    data.setImageData(image);
    auto *area = child<DropArea>("dropArea");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
}

void TestMainWindow::disconnectRightAfterDropsDeliversEverything()
{
    // The kit runs in its own process here, so that it reads while the window
    // waits for its output to drain.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString screenFile = dir.filePath(QStringLiteral("screen.png"));
    QProcess sim;
    sim.start(QStringLiteral(SIM_PATH),
              {QStringLiteral("--model"), QStringLiteral("LPM027M128B"), QStringLiteral("--view"),
               QStringLiteral("landscape"), QStringLiteral("--screenshot"), screenFile});
    QVERIFY(sim.waitForStarted());
    // The first line the process prints is the name of its port.
    QVERIFY(sim.waitForReadyRead(TimeoutMs));
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY(m_window->connectToPort(port));
    // The model arrives with the board's answers, and the pictures are dropped only once it is
    // known.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblModel")->text(), QStringLiteral("LPM027M128B"),
                              TimeoutMs);

    // Several uploads queued at once, far more than the port takes in one go.
    QImage last;
    for (int i = 1; i <= 8; ++i) {
        last = QImage(400, 240, QImage::Format_RGB888);
        // Makes the pictures differ: i = 1 is red with white dots every 8 pixels, while i = 8 has
        // none of the three bits set and is black with dots every 64. So an earlier picture cannot
        // pass for the last one.
        last.fill(QColor(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0));
        for (int x = 0; x < 400; x += 8 * i)
            last.setPixelColor(x, 0, Qt::white);
        dropImage(last);
    }
    // Clicked right behind the drops. Pending uploads have to be written out before the port
    // closes; if they were dropped, the screenshot would stay at an earlier picture.
    child<QPushButton>("btnDisconnect")->click();
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());

    // While the file is missing or older, the image is null or different and the comparison is
    // tried again. The conversion is needed because the format read from the PNG need not be
    // RGB888.
    QTRY_COMPARE_WITH_TIMEOUT(QImage(screenFile).convertToFormat(QImage::Format_RGB888), last,
                              TimeoutMs);
    sim.terminate();
    QVERIFY(sim.waitForFinished(TimeoutMs));
}

void TestMainWindow::restoreConfirmation_data()
{
    // The text of the button to click, or empty to press Escape.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("restores");

    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Escape") << "" << false;
    QTest::newRow("Yes") << "Yes, erase all data" << true;
}

void TestMainWindow::restoreConfirmation()
{
    QFETCH(QString, answer);
    QFETCH(bool, restores);

    QVERIFY(connectWindow());
    QVERIFY(child<QWidget>("btnRestore")->isEnabled());
    takeReceived();

    BoxAnswer seen;
    answerNextBox(this, answer, &seen);
    child<QPushButton>("btnRestore")->click();

    QCOMPARE(seen.title, QStringLiteral("Restore Factory Images"));
    QCOMPARE(seen.text,
             QStringLiteral("<p>Restoring the factory images will erase all user settings on the "
                            "board. After the process is complete, the board will reset and the "
                            "connection will be lost.</p><p>Are you sure you want to continue?</p>"));
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("Cancel"),
                                        QStringLiteral("Yes, erase all data")}));
    // With Cancel as the default, pressing Enter by habit does not erase the board.
    QCOMPARE(seen.defaultButton, QStringLiteral("Cancel"));
    // In the Escape row the box has to stay open after the key; its default button, Cancel, then
    // answers it, so that row too expects no bytes.
    QCOMPARE(seen.survivedEscape, answer.isEmpty());

    if (!restores) {
        QCOMPARE(takeReceived(), QByteArray());
        return;
    }
    // The kit restarts at the end of the restore and the window lets go of it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->board()->resetCount(), 1, TimeoutMs);
    // The values after the restore: a delay of 150 is 3.00 s in steps of 0.02 s, and 20000
    // microamperes is 20 mA.
    QCOMPARE(m_server->board()->slideCount(), 9);
    QCOMPARE(m_server->board()->defaultDelay(), 150);
    QCOMPARE(m_server->board()->defaultCurrent(), 20000);
}

// The connection ends from the kit's side with no click in the window, so the window has to notice
// by itself and return to its disconnected state.
void TestMainWindow::pulledKitDisconnects()
{
    QVERIFY(connectWindow());
    m_server->hangUp();

    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblVersion")->text(), QStringLiteral("-"), TimeoutMs);
    QCOMPARE(child<QLabel>("lblModel")->text(), QStringLiteral("-"));
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
    QVERIFY(!child<QWidget>("btnDisconnect")->isEnabled());
    // The TavikProtocol object stays a child of the window and is merely closed.
    QVERIFY(!m_window->findChild<TavikProtocol *>()->isOpen());
}

void TestMainWindow::aboutShowsProgramVersion()
{
    // init() has already built the window at this point, so the version must be read when the box
    // is opened, not when the window is made.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.3"));
    BoxAnswer seen;
    answerNextBox(this, QStringLiteral("OK"), &seen);
    child<QAction>("action_About")->trigger();

    QCOMPARE(seen.title, QStringLiteral("About"));
    QVERIFY(seen.text.startsWith(QStringLiteral("<h2>Orva Pelta Control Program</h2>"
                                                "<p>Version: 0.3</p>")));
    QVERIFY(seen.text.contains(QStringLiteral("<a href=\"https://")));
}

// QTEST_MAIN supplies main() with a QApplication. The .moc file is included below because the
// Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
