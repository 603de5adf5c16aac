#include "devkitdiscovery.h"

#include <QtTest>

#include <fnmatch.h>
#include <utility>

// The installed udev rule: it must parse as udev reads it, give the user at
// the seat access, and match exactly the ports that discovery takes for kits.
class TestUdevRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parses();
    void runsBeforeSeatAccess();
    void grantsAccessToTheKit();
    void matchesWhatDiscoveryFinds_data();
    void matchesWhatDiscoveryFinds();
    void verifiedByUdevadm();

private:
    struct Field
    {
        QString key;
        QString op;
        QString value;
    };
    QList<Field> fieldsOf(const QString &key) const;

    QString m_path = QStringLiteral(UDEV_RULE_PATH);
    QList<Field> m_fields;
    QString m_error;
};

void TestUdevRule::initTestCase()
{
    QFile file(m_path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(m_path));

    // One rule on one line; comments and blank lines aside. Each field is
    // KEY or KEY{attribute}, an operator, and a value in double quotes, the
    // fields separated by commas.
    const QRegularExpression field(QStringLiteral(
            "^\\s*([A-Z_]+(?:\\{[^}]+\\})?)\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\"\\s*(?:,|$)"));
    int rules = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        ++rules;
        QStringView rest(line);
        while (!rest.trimmed().isEmpty()) {
            const QRegularExpressionMatch match = field.match(rest.toString());
            if (!match.hasMatch()) {
                m_error = QStringLiteral("cannot read the rule from: ") + rest.toString();
                return;
            }
            m_fields.append({match.captured(1), match.captured(2), match.captured(3)});
            rest = rest.mid(match.capturedLength());
        }
    }
    if (rules != 1)
        m_error = QStringLiteral("%1 rules instead of one").arg(rules);
}

QList<TestUdevRule::Field> TestUdevRule::fieldsOf(const QString &key) const
{
    QList<Field> found;
    for (const Field &field : m_fields) {
        if (field.key == key)
            found.append(field);
    }
    return found;
}

void TestUdevRule::parses()
{
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));

    // Matching keys compare, the others assign; a key of the wrong kind, or a
    // key udev does not know, makes udev skip the rule.
    const QStringList matchKeys{QStringLiteral("SUBSYSTEM"), QStringLiteral("ACTION"),
                                QStringLiteral("KERNEL")};
    const QStringList assignKeys{QStringLiteral("TAG"), QStringLiteral("MODE"),
                                 QStringLiteral("GROUP")};
    for (const Field &field : std::as_const(m_fields)) {
        const bool compares = field.op == QLatin1String("==") || field.op == QLatin1String("!=");
        const QString name = field.key.section(QLatin1Char('{'), 0, 0);
        if (name == QLatin1String("ATTRS") || matchKeys.contains(name))
            QVERIFY2(compares, qPrintable(field.key + field.op));
        else if (assignKeys.contains(name))
            QVERIFY2(!compares && field.op != QLatin1String("-="), qPrintable(field.key + field.op));
        else
            QVERIFY2(name == QLatin1String("ENV"), qPrintable(QStringLiteral("unknown key ") + field.key));
    }
}

void TestUdevRule::runsBeforeSeatAccess()
{
    // The uaccess tag only works when set before 73-seat-late.rules acts on it.
    const QString name = QFileInfo(m_path).fileName();
    bool isNumber = false;
    const int order = name.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
    QVERIFY2(isNumber && order < 73, qPrintable(name));
    QVERIFY(name.endsWith(QLatin1String(".rules")));
}

void TestUdevRule::grantsAccessToTheKit()
{
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));

    const QList<Field> subsystem = fieldsOf(QStringLiteral("SUBSYSTEM"));
    QCOMPARE(subsystem.size(), 1);
    QCOMPARE(subsystem.first().op, QStringLiteral("=="));
    QCOMPARE(subsystem.first().value, QStringLiteral("tty"));

    const QList<Field> tags = fieldsOf(QStringLiteral("TAG"));
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first().op, QStringLiteral("+="));
    QCOMPARE(tags.first().value, QStringLiteral("uaccess"));

    // udev reads the identifiers from sysfs: four lower-case hex digits.
    const auto hex = [](quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); };
    const QList<Field> vendor = fieldsOf(QStringLiteral("ATTRS{idVendor}"));
    QCOMPARE(vendor.size(), 1);
    QCOMPARE(vendor.first().op, QStringLiteral("=="));
    QCOMPARE(vendor.first().value, hex(DevkitDiscovery::VendorId));
    const QList<Field> product = fieldsOf(QStringLiteral("ATTRS{idProduct}"));
    QCOMPARE(product.size(), 1);
    QCOMPARE(product.first().op, QStringLiteral("=="));
    QCOMPARE(product.first().value, hex(DevkitDiscovery::ProductId));

    // Nothing that takes access away from others or hands it to everyone.
    QVERIFY(fieldsOf(QStringLiteral("MODE")).isEmpty());
    QVERIFY(fieldsOf(QStringLiteral("GROUP")).isEmpty());
}

void TestUdevRule::matchesWhatDiscoveryFinds_data()
{
    QTest::addColumn<QString>("serial");

    for (const char *serial : {"ORVA0001", "orva0001", "oRvA-77", "ORVA", "Orva\xc3\xa9", "", "ORV",
                               "STM32-0001", "XORVA0001", " ORVA0001", "0RVA0001", "ORV*"})
        QTest::newRow(serial[0] ? serial : "empty") << QString::fromUtf8(serial);
}

void TestUdevRule::matchesWhatDiscoveryFinds()
{
    QFETCH(QString, serial);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));

    const QList<Field> serials = fieldsOf(QStringLiteral("ATTRS{serial}"));
    QCOMPARE(serials.size(), 1);
    QCOMPARE(serials.first().op, QStringLiteral("=="));

    DevkitDiscovery::PortRecord port;
    port.portName = QStringLiteral("ttyACM0");
    port.vendorIdentifier = DevkitDiscovery::VendorId;
    port.productIdentifier = DevkitDiscovery::ProductId;
    port.serialNumber = serial;
    const bool discovered = !DevkitDiscovery::filterDevkits({port}).isEmpty();

    // udev compares a value with a glob by fnmatch() without flags.
    const bool matched = ::fnmatch(serials.first().value.toUtf8().constData(),
                                   serial.toUtf8().constData(), 0) == 0;
    QCOMPARE(matched, discovered);
}

void TestUdevRule::verifiedByUdevadm()
{
    // udevadm verify came with udev 253; older ones are covered by the field
    // checks above.
    QProcess help;
    help.start(QStringLiteral("udevadm"), {QStringLiteral("verify"), QStringLiteral("--help")});
    if (!help.waitForFinished(30000) || help.exitStatus() != QProcess::NormalExit
        || help.exitCode() != 0)
        QSKIP("this udevadm has no verify command");

    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(QStringLiteral("udevadm"), {QStringLiteral("verify"), m_path});
    QVERIFY(verify.waitForFinished(30000));
    QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0,
             verify.readAll().constData());
}

QTEST_GUILESS_MAIN(TestUdevRule)
#include "tst_udevrule.moc"
