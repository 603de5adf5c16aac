/*
 * Feeds lists of made-up port records to DevkitDiscovery::filterDevkits and checks the indexes it
 * returns, in order, together with the messages it logs. Each data row gives the ports and the
 * expected indexes, and the expected log is built from those same indexes. A message handler
 * collects the log in a list shared by the whole file, so it has to be cleared before each call
 * and the handler put back after it. No real port is opened.
 */
#include "devkitdiscovery.h"

#include <QtTest>

using DevkitDiscovery::PortRecord;

// Lets QVariant, and so the test table's columns, carry lists of this type.
Q_DECLARE_METATYPE(PortRecord)

namespace {

PortRecord port(const char *name, quint16 vendor, quint16 product, const char *serial)
{
    PortRecord record;
    record.portName = QString::fromLatin1(name);
    record.vendorIdentifier = vendor;
    record.productIdentifier = product;
    record.serialNumber = QString::fromLatin1(serial);
    return record;
}

// 1155 and 22336 are 0x0483 and 0x5740. A record with this pair is expected to be found only if
// its serial also begins with ORVA.
PortRecord kit(const char *name, const char *serial)
{
    return port(name, 1155, 22336, serial);
}

// At file scope because a Qt message handler is a plain function and cannot carry state.
QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // The message type is ignored, so an unexpected warning would fail the comparison as well.
    capturedLog.append(message);
}

} // namespace

class TestDevkitDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
};

void TestDevkitDiscovery::filter_data()
{
    QTest::addColumn<QList<PortRecord>>("ports");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("no ports") << QList<PortRecord>() << QList<int>();
    QTest::newRow("one kit") << QList<PortRecord>{kit("ttyACM0", "ORVA0001")} << QList<int>{0};
    QTest::newRow("prefix in lower case")
            << QList<PortRecord>{kit("ttyACM0", "orva0001")} << QList<int>{0};
    QTest::newRow("prefix in mixed case")
            << QList<PortRecord>{kit("ttyACM0", "oRvA-77")} << QList<int>{0};
    QTest::newRow("serial exactly ORVA") << QList<PortRecord>{kit("ttyACM0", "ORVA")}
                                         << QList<int>{0};
    QTest::newRow("empty serial") << QList<PortRecord>{kit("ttyACM0", "")} << QList<int>();
    QTest::newRow("other prefix") << QList<PortRecord>{kit("ttyACM0", "STM32-0001")}
                                  << QList<int>();
    QTest::newRow("prefix not at start")
            << QList<PortRecord>{kit("ttyACM0", "XORVA0001")} << QList<int>();
    QTest::newRow("short serial") << QList<PortRecord>{kit("ttyACM0", "ORV")} << QList<int>();
    QTest::newRow("other vendor")
            << QList<PortRecord>{port("ttyUSB0", 0x0403, 22336, "ORVA0001")} << QList<int>();
    QTest::newRow("other product of the same vendor")
            << QList<PortRecord>{port("ttyACM0", 1155, 0x374b, "ORVA0001")} << QList<int>();
    QTest::newRow("no USB identifiers")
            << QList<PortRecord>{port("ttyS0", 0, 0, "ORVA0001")} << QList<int>();
    QTest::newRow("same serial twice, first kept")
            << QList<PortRecord>{kit("ttyACM3", "ORVA0001"), kit("ttyACM1", "ORVA0001")}
            << QList<int>{0};
    // The prefix is matched without regard to case, but duplicates are compared exactly, so both
    // stay.
    QTest::newRow("serials differing in case only")
            << QList<PortRecord>{kit("ttyACM0", "ORVAab"), kit("ttyACM1", "ORVAAB")}
            << QList<int>{0, 1};
    QTest::newRow("order kept among other ports")
            << QList<PortRecord>{port("ttyS0", 0, 0, ""), kit("ttyACM2", "ORVA0002"),
                                 port("ttyUSB0", 0x0403, 0x6001, "FT1234"),
                                 kit("ttyACM0", "ORVA0001")}
            << QList<int>{1, 3};
    // Index 1 has the wrong product, index 2 repeats the serial of index 0, and index 3 is new,
    // which leaves 0 and 3.
    QTest::newRow("duplicate behind a skipped port")
            << QList<PortRecord>{kit("ttyACM0", "ORVA9"), port("ttyACM1", 1155, 1, "ORVA9"),
                                 kit("ttyACM2", "ORVA9"), kit("ttyACM3", "ORVA10")}
            << QList<int>{0, 3};
}

void TestDevkitDiscovery::filter()
{
    QFETCH(QList<PortRecord>, ports);
    QFETCH(QList<int>, expected);

    QStringList expectedLog;
    for (int index : expected) {
        const PortRecord &found = ports.at(index);
        // Both arguments go into one arg() call, so a percent sign in a name is not taken for a
        // placeholder.
        expectedLog << QStringLiteral("Devkit Found: \"%1\" \"%2\"")
                               .arg(found.portName, found.serialNumber);
    }

    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QList<int> found = DevkitDiscovery::filterDevkits(ports);
    // Restored before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the handler installed.
    qInstallMessageHandler(previous);

    QCOMPARE(found, expected);
    // Exactly one debug line per kit, with both names quoted; skipped ports leave no trace.
    QCOMPARE(capturedLog, expectedLog);
}

QTEST_APPLESS_MAIN(TestDevkitDiscovery)

#include "tst_devkitdiscovery.moc"
