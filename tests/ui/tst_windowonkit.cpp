#include "droparea.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "portaccess.h"
#include "tavikprotocol.h"
#include "testpictures.h"

#include <QtTest>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QUrl>

namespace {

// Generous: only ever reached when something is broken; restoring the
// factory pictures sends the kit 360 kB, slow under Wine.
constexpr int TimeoutMs = 20000;
constexpr int RestoreTimeoutMs = 120000;

// The kit, given by its port in PELTA_TEST_KIT_PORT, is the simulated one as
// tools/windows/compare-with-linux.sh prepares it: started with
// --model LPM027M128B --firmware 2.4-kit, then set by peltactl to 4 slides,
// 1.5 s a slide and a default current of 12.5 mA.
const char KitFirmware[] = "2.4-kit";
const char KitModel[] = "LPM027M128B";
const char KitGeometry[] = "400x240 RGB";
constexpr int KitSlides = 4;
constexpr double KitDelay = 1.5;
constexpr int KitCurrentTenths = 125;

} // namespace

// The controller's window on a kit given from outside, a step after the
// other as a user takes them: it connects as --port does, shows what the
// kit reports, sends a dropped picture file, and lets go of the kit once
// "Restore Factory Images" has restarted it. The caller compares what the
// kit received with what the other system's build sent it; without a kit
// the suite skips.
class TestWindowOnKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsWhatTheKitReports();
    void sendsADroppedFile();
    void restoreEndsTheConnection();

private:
    template<typename T>
    T *child(const char *name)
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    QString m_port;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_files;
};

void TestWindowOnKit::initTestCase()
{
    m_port = qEnvironmentVariable("PELTA_TEST_KIT_PORT");
    if (m_port.isEmpty())
        QSKIP("no kit: give its port in PELTA_TEST_KIT_PORT");
    QVERIFY(m_files.isValid());
    m_window = new MainWindow;
    m_window->show();
}

void TestWindowOnKit::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
}

void TestWindowOnKit::showsWhatTheKitReports()
{
    QVERIFY(m_window->connectToPort(PortAccess::resolvePortName(m_port)));

    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblVersion")->text(), QLatin1String(KitFirmware), TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblModel")->text(), QLatin1String(KitModel), TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lblLCDInfo")->text(), QLatin1String(KitGeometry), TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QSpinBox>("spnCount")->value(), KitSlides, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QDoubleSpinBox>("spnDelay")->value(), KitDelay, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QSlider>("sldLEDCurrent")->value(), KitCurrentTenths, TimeoutMs);
    QCOMPARE(child<QLCDNumber>("lcdLEDCurrent")->value(), KitCurrentTenths / 10.0);
    QVERIFY(child<QWidget>("mainControls")->isEnabled());
    QVERIFY(child<QWidget>("btnRestore")->isEnabled());
}

// Dropped as a file manager drops a file: its URL, handed to the drop area
// through the events a real drop brings.
void TestWindowOnKit::sendsADroppedFile()
{
    QVERIFY(child<QWidget>("mainControls")->isEnabled());
    const QString path = TestPictures::writeFile(m_files.filePath(QStringLiteral("quadrants.png")),
                                                 TestPictures::encoded(TestPictures::quadrants(), "PNG"));
    QVERIFY(!path.isEmpty());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    auto *area = child<DropArea>("dropArea");
    const QPoint middle = area->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    QVERIFY(drop.isAccepted());

    // Shown, sent, and after half a second the prompt is back.
    QVERIFY(!area->pixmap(Qt::ReturnByValue).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(area->pixmap(Qt::ReturnByValue).isNull(), TimeoutMs);
    QCOMPARE(area->text(), QStringLiteral("<Drop Images Here>"));
}

void TestWindowOnKit::restoreEndsTheConnection()
{
    QVERIFY(child<QWidget>("btnRestore")->isEnabled());
    QString question;
    MessageBoxes::onNext(this, 10, [&question](QMessageBox *box) {
        question = box->windowTitle();
        MessageBoxes::click(box, QStringLiteral("Yes, erase all data"));
    });
    child<QPushButton>("btnRestore")->click();
    QCOMPARE(question, QStringLiteral("Restore Factory Images"));

    // The kit restarts at the end, and its port goes with it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<TavikProtocol *>()->isOpen(), RestoreTimeoutMs);
    for (const char *label : {"lblVersion", "lblModel", "lblLCDInfo"})
        QCOMPARE(child<QLabel>(label)->text(), QStringLiteral("-"));
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
    QVERIFY(!child<QWidget>("btnDisconnect")->isEnabled());
    QVERIFY(!child<QWidget>("btnRestore")->isEnabled());
}

QTEST_MAIN(TestWindowOnKit)

#include "tst_windowonkit.moc"
