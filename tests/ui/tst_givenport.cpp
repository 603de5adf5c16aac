// The port named with --port in the connect dialog: listed after the kits
// for as long as its path exists, and handed out resolved.

#include "connectdialog.h"

#include <QtTest>
#include <QListWidget>

using Devkit = ConnectDialog::Devkit;

class TestGivenPort : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listedWhileThePathExists_data();
    void listedWhileThePathExists();
    void aloneItIsSelected();
    void kitListedOnlyOnce();
    void nothingGiven();

private:
    static QListWidget *list(ConnectDialog &dialog);
    static void tick(ConnectDialog &dialog);
    static QStringList texts(ConnectDialog &dialog);

    QList<Devkit> m_kits;
    QTemporaryDir *m_dir = nullptr;
    QString m_oldCurrent;
};

QListWidget *TestGivenPort::list(ConnectDialog &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("lstPorts"));
}

void TestGivenPort::tick(ConnectDialog &dialog)
{
    QTimerEvent event(0);
    QCoreApplication::sendEvent(&dialog, &event);
}

QStringList TestGivenPort::texts(ConnectDialog &dialog)
{
    QStringList result;
    for (int row = 0; row < list(dialog)->count(); ++row)
        result << list(dialog)->item(row)->text();
    return result;
}

void TestGivenPort::init()
{
    m_kits = {{QStringLiteral("ttyACM0"), QStringLiteral("ORVA0000"), QStringLiteral("/dev/ttyACM0")},
              {QStringLiteral("ttyACM1"), QStringLiteral("ORVA0001"), QStringLiteral("/dev/ttyACM1")}};
    ConnectDialog::setDevkitSource([this] { return m_kits; });
    // Relative paths are taken against the current folder.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(QDir().mkpath(QStringLiteral("kits")));
}

void TestGivenPort::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
    delete m_dir;
    m_dir = nullptr;
    ConnectDialog::setGivenPort(QString());
    ConnectDialog::setDevkitSource({});
}

void TestGivenPort::listedWhileThePathExists_data()
{
    QTest::addColumn<QString>("given");
    // The file that comes and goes: the path itself, or what a link at the
    // path points to (a simulated kit's link while the kit restarts).
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("link");

    const QString port = QStringLiteral("kits/port");
    QTest::newRow("relative path") << port << port << false;
    QTest::newRow("path from here") << QStringLiteral("./kits/port") << port << false;
    QTest::newRow("absolute path") << QString() << port << false;
#ifndef Q_OS_WIN
    // Windows' links to files are shortcut files, which no serial port is.
    QTest::newRow("link whose port comes and goes")
            << QStringLiteral("kits/link") << QStringLiteral("kits/target") << true;
#endif
}

void TestGivenPort::listedWhileThePathExists()
{
    QFETCH(QString, given);
    QFETCH(QString, file);
    QFETCH(bool, link);

    const QString absoluteFile = QDir::current().absoluteFilePath(file);
    if (given.isEmpty())
        given = absoluteFile;
    if (link)
        QVERIFY(QFile::link(absoluteFile, given));
    const QString resolved = QDir::current().absoluteFilePath(QDir::cleanPath(given));
    ConnectDialog::setGivenPort(given);

    auto appear = [&] {
        QFile port(file);
        return port.open(QIODevice::WriteOnly);
    };
    QVERIFY(appear());
    ConnectDialog dialog;
    // After the kits, by its path as given.
    QCOMPARE(texts(dialog), (QStringList{QStringLiteral("Port: ttyACM0; S/N: ORVA0000"),
                                         QStringLiteral("Port: ttyACM1; S/N: ORVA0001"), given}));
    QCOMPARE(dialog.selectedPort(), QStringLiteral("/dev/ttyACM0"));
    list(dialog)->setCurrentRow(2);
    QCOMPARE(dialog.selectedPort(), resolved);

    // Gone: the entry goes, and the selection moves up by row.
    QVERIFY(QFile::remove(file));
    tick(dialog);
    QCOMPARE(list(dialog)->count(), 2);
    QCOMPARE(list(dialog)->currentRow(), 1);

    // Back: listed again, and the selection stays where it is.
    QVERIFY(appear());
    tick(dialog);
    QCOMPARE(list(dialog)->count(), 3);
    QCOMPARE(list(dialog)->item(2)->text(), given);
    QCOMPARE(list(dialog)->currentRow(), 1);

    // The timer keeps it up to date by itself.
    QVERIFY(QFile::remove(file));
    QTRY_COMPARE_WITH_TIMEOUT(list(dialog)->count(), 2, 10000);
}

void TestGivenPort::aloneItIsSelected()
{
    m_kits.clear();
    ConnectDialog::setGivenPort(QStringLiteral("kits/port"));
    ConnectDialog dialog;
    QCOMPARE(list(dialog)->count(), 0);

    QFile port(QStringLiteral("kits/port"));
    QVERIFY(port.open(QIODevice::WriteOnly));
    tick(dialog);
    QCOMPARE(list(dialog)->currentRow(), 0);
    QCOMPARE(dialog.selectedPort(), QDir::current().absoluteFilePath(QStringLiteral("kits/port")));
}

void TestGivenPort::kitListedOnlyOnce()
{
    QFile port(QStringLiteral("kits/port"));
    QVERIFY(port.open(QIODevice::WriteOnly));
    const QString location = QDir::current().absoluteFilePath(QStringLiteral("kits/port"));
    m_kits.append({QStringLiteral("port"), QStringLiteral("ORVA0002"), location});
    ConnectDialog::setGivenPort(location);

    ConnectDialog dialog;
    QCOMPARE(list(dialog)->count(), 3);
    QCOMPARE(list(dialog)->item(2)->text(), QStringLiteral("Port: port; S/N: ORVA0002"));
}

void TestGivenPort::nothingGiven()
{
    ConnectDialog::setGivenPort(QString());
    ConnectDialog dialog;
    QCOMPARE(texts(dialog), (QStringList{QStringLiteral("Port: ttyACM0; S/N: ORVA0000"),
                                         QStringLiteral("Port: ttyACM1; S/N: ORVA0001")}));
}

QTEST_MAIN(TestGivenPort)

#include "tst_givenport.moc"
