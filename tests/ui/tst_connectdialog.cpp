/*
 * Runs ConnectDialog against a made-up list of kits and checks its entries, its selection and its
 * buttons. The dialog takes its kits from a function that init() installs and that returns m_kits,
 * so a test changes what is plugged in by assigning m_kits. The dialog sees the change at its next
 * refresh, forced by tick() or started by its own timer. Tests that click a button leading into a
 * blocking event loop queue their next step beforehand.
 */
#include "connectdialog.h"

#include <QtTest>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

using Devkit = ConnectDialog::Devkit;
// Lets the data table of selectionCarriedByRow() carry lists of kits in its QVariant columns.
Q_DECLARE_METATYPE(QList<Devkit>)

namespace {

// The serial number is padded to four digits: kit(3) is ttyACM3, ORVA0003, /dev/ttyACM3.
Devkit kit(int n)
{
    return {QStringLiteral("ttyACM%1").arg(n), QStringLiteral("ORVA%1").arg(n, 4, 10, QLatin1Char('0')),
            QStringLiteral("/dev/ttyACM%1").arg(n)};
}

} // namespace

class TestConnectDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void filledBeforeFirstTick();
    void entriesShowNameAndHandOutLocation();
    void selectionCarriedByRow_data();
    void selectionCarriedByRow();
    void timerRefreshesList();
    void okWithoutSelectionWarns();
    void okWithSelectionAccepts();
    void cancelRejects();

private:
    static QListWidget *list(ConnectDialog &dialog);
    static void tick(ConnectDialog &dialog);
    static QPushButton *button(ConnectDialog &dialog, QDialogButtonBox::StandardButton which);

    QList<Devkit> m_kits;
};

QListWidget *TestConnectDialog::list(ConnectDialog &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("lstPorts"));
}

// Sends a timer event straight to the dialog, so the refresh is done when this returns. Id 0
// belongs to no running timer, so this works only while the dialog refreshes whatever the id is.
void TestConnectDialog::tick(ConnectDialog &dialog)
{
    QTimerEvent event(0);
    QCoreApplication::sendEvent(&dialog, &event);
}

QPushButton *TestConnectDialog::button(ConnectDialog &dialog,
                                       QDialogButtonBox::StandardButton which)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // Null when the box is not found or has no such button.
    return box ? box->button(which) : nullptr;
}

void TestConnectDialog::init()
{
    // Runs before each test and each data row, so no kits carry over. The function reads m_kits
    // anew at each call, so later assignments count without installing it again.
    m_kits.clear();
    ConnectDialog::setDevkitSource([this] { return m_kits; });
}

void TestConnectDialog::cleanupTestCase()
{
    // The installed function holds a pointer to this object; dropping it keeps the dialog class
    // from calling it once the object is gone.
    ConnectDialog::setDevkitSource({});
}

void TestConnectDialog::filledBeforeFirstTick()
{
    // Set before the dialog is built: no event loop runs here, so the entries can only come from
    // the constructor.
    m_kits = {kit(0), kit(1)};
    ConnectDialog dialog;

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Connect to devkit"));
    QListWidget *ports = list(dialog);
    QVERIFY(ports);
    QCOMPARE(ports->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ports->count(), 2);
    QCOMPARE(ports->item(0)->text(), QStringLiteral("Port: ttyACM0; S/N: ORVA0000"));
    QCOMPARE(ports->item(1)->text(), QStringLiteral("Port: ttyACM1; S/N: ORVA0001"));
    QCOMPARE(ports->currentRow(), 0);
    QCOMPARE(dialog.selectedPort(), QStringLiteral("/dev/ttyACM0"));
}

void TestConnectDialog::entriesShowNameAndHandOutLocation()
{
    m_kits = {{QStringLiteral("COM7"), QStringLiteral("orva-x"), QStringLiteral("\\\\.\\COM7")}};
    ConnectDialog dialog;

    QCOMPARE(list(dialog)->item(0)->text(), QStringLiteral("Port: COM7; S/N: orva-x"));
    QCOMPARE(dialog.selectedPort(), QStringLiteral("\\\\.\\COM7"));
}

// A selectedRow of -1 leaves the selection as the dialog made it; an expectedRow of -1 means no
// row is current.
void TestConnectDialog::selectionCarriedByRow_data()
{
    QTest::addColumn<QList<Devkit>>("before");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QList<Devkit>>("after");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<QString>("expectedPort");

    // The selection keeps its row, not its kit: row 1 was kit 1 and is kit 2 once kit 0 is gone.
    QTest::newRow("first of three pulled out")
            << QList<Devkit>{kit(0), kit(1), kit(2)} << 1 << QList<Devkit>{kit(1), kit(2)} << 1
            << QStringLiteral("/dev/ttyACM2");
    // Row 1 no longer exists, so the selection falls back to the last row, 0.
    QTest::newRow("selected second of two pulled out")
            << QList<Devkit>{kit(0), kit(1)} << 1 << QList<Devkit>{kit(0)} << 0
            << QStringLiteral("/dev/ttyACM0");
    QTest::newRow("nothing changes") << QList<Devkit>{kit(0), kit(1)} << 1
                                     << QList<Devkit>{kit(0), kit(1)} << 1
                                     << QStringLiteral("/dev/ttyACM1");
    QTest::newRow("all pulled out") << QList<Devkit>{kit(0), kit(1)} << 0 << QList<Devkit>() << -1
                                    << QString();
    QTest::newRow("first kit plugged in") << QList<Devkit>() << -1 << QList<Devkit>{kit(3)} << 0
                                          << QStringLiteral("/dev/ttyACM3");
}

void TestConnectDialog::selectionCarriedByRow()
{
    QFETCH(QList<Devkit>, before);
    QFETCH(int, selectedRow);
    QFETCH(QList<Devkit>, after);
    QFETCH(int, expectedRow);
    QFETCH(QString, expectedPort);

    m_kits = before;
    ConnectDialog dialog;
    QListWidget *ports = list(dialog);
    if (selectedRow >= 0)
        ports->setCurrentRow(selectedRow);

    m_kits = after;
    tick(dialog);
    // The second refresh finds the same kits and must not move the selection again.
    tick(dialog);

    QCOMPARE(ports->count(), after.size());
    QCOMPARE(ports->currentRow(), expectedRow);
    // A list widget keeps its current row and its selected items apart, so both are checked.
    QCOMPARE(ports->selectedItems().size(), expectedRow < 0 ? 0 : 1);
    QCOMPARE(dialog.selectedPort(), expectedPort);
}

void TestConnectDialog::timerRefreshesList()
{
    ConnectDialog dialog;
    QCOMPARE(list(dialog)->count(), 0);
    QVERIFY(dialog.selectedPort().isEmpty());

    m_kits = {kit(0), kit(1), kit(2)};
    // No tick() here: the wait runs the event loop until the dialog's own timer has fetched the
    // three kits.
    QTRY_COMPARE_WITH_TIMEOUT(list(dialog)->count(), 3, 10000);
    QCOMPARE(dialog.selectedPort(), QStringLiteral("/dev/ttyACM0"));
}

void TestConnectDialog::okWithoutSelectionWarns()
{
    ConnectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QString title;
    QString text;
    // Queued before the click, because click() does not return until the warning box is closed;
    // this runs in the box's event loop. Without a box both strings stay empty and the comparisons
    // below fail.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->close();
    });
    button(dialog, QDialogButtonBox::Ok)->click();

    QCOMPARE(title, QStringLiteral("Select a port"));
    QCOMPARE(text, QStringLiteral("Please select a dev kit you want to connect to. If none appear, "
                                  "ensure they are plugged in, on and you have the apropriate "
                                  "drivers installed."));
    // QDialog::Rejected is 0 too, so it is the visibility that tells a dialog still open from a
    // cancelled one.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

void TestConnectDialog::okWithSelectionAccepts()
{
    m_kits = {kit(4), kit(5)};
    ConnectDialog dialog;
    list(dialog)->setCurrentRow(1);
    // exec() blocks until the dialog closes, so the click has to wait in the queue for its event
    // loop.
    QTimer::singleShot(0, &dialog, [&] { button(dialog, QDialogButtonBox::Ok)->click(); });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedPort(), QStringLiteral("/dev/ttyACM5"));
}

void TestConnectDialog::cancelRejects()
{
    m_kits = {kit(0)};
    ConnectDialog dialog;
    QTimer::singleShot(0, &dialog,
                       [&] { button(dialog, QDialogButtonBox::Cancel)->click(); });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestConnectDialog)

#include "tst_connectdialog.moc"
