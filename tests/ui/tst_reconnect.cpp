// After a factory restore the kit restarts on a new port; the user comes
// back to it from the connect dialog, through the port given with --port.
// End to end: the window against the simulated kit's program and its link.

#include "connectdialog.h"
#include "mainwindow.h"
#include "messageboxes.h"

#include <QtTest>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Generous: only ever reached when something is broken.
constexpr int TimeoutMs = 20000;

// Once the connect dialog runs, waits for the entry with the given text,
// selects it and presses OK; gives up with Cancel, so nothing waits for ever.
void pickInConnectDialog(QObject *context, const QString &text, QElapsedTimer clock = {})
{
    if (!clock.isValid())
        clock.start();
    QTimer::singleShot(20, context, [=] {
        auto *dialog = qobject_cast<ConnectDialog *>(QApplication::activeModalWidget());
        auto *ports = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("lstPorts")) : nullptr;
        const QList<QListWidgetItem *> found =
                ports ? ports->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem *>();
        if (dialog && (!found.isEmpty() || clock.elapsed() > TimeoutMs)) {
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (found.isEmpty()) {
                box->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            ports->setCurrentItem(found.first());
            box->button(QDialogButtonBox::Ok)->click();
            return;
        }
        pickInConnectDialog(context, text, clock);
    });
}

void confirmRestore(QObject *context)
{
    MessageBoxes::onNext(context, 20, [](QMessageBox *box) {
        MessageBoxes::click(box, QStringLiteral("Yes, erase all data"));
    });
}

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void restoreThenConnectThroughGivenPort();
};

void TestReconnect::restoreThenConnectThroughGivenPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("build")));
    const QString oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString given = QStringLiteral("build/pelta-sim-port");

    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    // Blank, so that the slide count shows what the restore left.
    sim.start(QStringLiteral(SIM_PATH), {QStringLiteral("--blank"), QStringLiteral("--link"), given,
                                         QStringLiteral("--firmware"), QStringLiteral("2.5-e2e")});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(TimeoutMs));
    QVERIFY(!sim.readLine().trimmed().isEmpty());

    // No USB kits here: the given port is the only entry.
    ConnectDialog::setDevkitSource([] { return QList<ConnectDialog::Devkit>(); });
    ConnectDialog::setGivenPort(given);
    {
        MainWindow window;
        window.show();
        auto child = [&window](const char *name) {
            return window.findChild<QWidget *>(QLatin1String(name));
        };
        auto label = [&window](const char *name) {
            return window.findChild<QLabel *>(QLatin1String(name))->text();
        };

        pickInConnectDialog(this, given);
        qobject_cast<QPushButton *>(child("btnConnect"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(label("lblVersion"), QStringLiteral("2.5-e2e"), TimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(child("btnRestore")->isEnabled(), TimeoutMs);

        // The restore ends with the kit's restart: the window lets go.
        confirmRestore(this);
        qobject_cast<QPushButton *>(child("btnRestore"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!child("mainControls")->isEnabled(), TimeoutMs);
        QCOMPARE(label("lblVersion"), QStringLiteral("-"));
        // The kit comes back on a new port and says so.
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), TimeoutMs);
        QVERIFY(!sim.readLine().trimmed().isEmpty());

        // Connect, pick the given port as soon as the kit is back under it.
        pickInConnectDialog(this, given);
        qobject_cast<QPushButton *>(child("btnConnect"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(child("mainControls")->isEnabled(), TimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(label("lblVersion"), QStringLiteral("2.5-e2e"), TimeoutMs);
        // The restarted kit, with what the restore left on it.
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QSpinBox *>(QStringLiteral("spnCount"))->value(), 9,
                                  TimeoutMs);
    }

    ConnectDialog::setGivenPort(QString());
    ConnectDialog::setDevkitSource({});
    QDir::setCurrent(oldCurrent);
    sim.terminate();
    QVERIFY(sim.waitForFinished(TimeoutMs));
}

QTEST_MAIN(TestReconnect)

#include "tst_reconnect.moc"
