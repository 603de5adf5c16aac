// The session closed with an upload under way, as the window closes it: on a
// kit that takes the bytes slowly, the picture on its way is finished and the
// rest dropped, so that the board never waits for pixels.

#include "restoresequence.h"
#include "simboard.h"
#include "slowkit.h"
#include "tavikprotocol.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

constexpr int ArrivalTimeoutMs = 60000;

// A slow kit on a thread of its own: the session's close waits without an
// event loop, and the kit must go on taking bytes meanwhile.
class KitOnThread
{
public:
    KitOnThread(const QString &model, int bytesPerTick)
        : kit(new SlowKit(model, bytesPerTick))
    {
        kit->board()->setRecording(true);
        kit->moveToThread(&thread);
        thread.start();
    }
    ~KitOnThread() { stop(); }

    // Ends the kit's thread; its board may be read from here on.
    void stop()
    {
        if (!thread.isRunning())
            return;
        QMetaObject::invokeMethod(kit, [this] {
            kit->hangUp();
            kit->moveToThread(QCoreApplication::instance()->thread());
        }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    SlowKit *kit;
};

// Where each step of the restore ends on the wire, from the first byte.
QVector<qint64> stepEnds(const QVector<UploadStep> &steps)
{
    QVector<qint64> ends;
    qint64 end = 0;
    for (const UploadStep &step : steps)
        ends << (end += step.size());
    return ends;
}

} // namespace

class TestSessionClose : public QObject
{
    Q_OBJECT

private slots:
    void restoreOnSlowKit();
};

void TestSessionClose::restoreOnSlowKit()
{
    const QString model = QStringLiteral("LPM027M128B");
    // 30 KB/s: the ten pictures take twelve seconds, more than a close waits.
    KitOnThread rig(model, 150);
    QVERIFY(rig.kit->isOpen());
    auto *session = new TavikProtocol;
    QVERIFY(session->openPort(rig.kit->portName()));
    QTRY_VERIFY_WITH_TIMEOUT(session->isRGB(), ArrivalTimeoutMs);
    const qint64 greeting = 2 + 5 * 3 + 4;

    const QVector<UploadStep> steps = RestoreSequence::steps(session->imageFolder(), session->panel(), 56);
    QCOMPARE(steps.size(), 11);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^The port was closed during an upload: finished the "
                                                           "picture on its way; dropped [1-9]0? steps")));
    session->factoryReset();
    QElapsedTimer closing;
    closing.start();
    delete session;
    // The drain's bound, then at most the picture on its way at the kit's pace.
    QVERIFY2(closing.elapsed() < 5000 + 8000, qPrintable(QString::number(closing.elapsed())));

    QTRY_COMPARE_WITH_TIMEOUT(rig.kit->waiting(), qint64(0), ArrivalTimeoutMs);
    rig.stop();
    const QByteArray received = rig.kit->board()->received().mid(int(greeting));
    QVERIFY(!rig.kit->board()->isReceivingImage());
    const QVector<qint64> ends = stepEnds(steps);
    const int done = ends.indexOf(received.size());
    QVERIFY2(done >= 0, qPrintable(QStringLiteral("%1 bytes, not at the end of a step").arg(received.size())));
    QVERIFY2(done < steps.size() - 1, "the whole restore went");
    QCOMPARE(received, UploadStep::writes(steps.mid(0, done + 1)).join());
}

QTEST_GUILESS_MAIN(TestSessionClose)

#include "tst_sessionclose.moc"
