/*
 * Builds the byte strings, argument lists and files that tests of the command-line program pass on
 * and compare, and checks what a simulated board received by running the event loop until enough
 * bytes are in.
 */
#include "peltactltest.h"

#include "simboard.h"
#include "testpictures.h"

#include <QtTest>

QByteArray cmd(const char *tail)
{
    return Esc + tail;
}

QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

QString inDir(QString text, const QString &dir)
{
    return text.replace(QLatin1String("@dir/"), dir + QLatin1Char('/'));
}

QStringList inDir(QStringList texts, const QString &dir)
{
    texts.replaceInStrings(QStringLiteral("@dir/"), dir + QLatin1Char('/'));
    return texts;
}

bool writeTestFiles(const QString &dir)
{
    if (TestPictures::writeKinds(dir).isEmpty())
        return false;
    QFile text(QDir(dir).filePath(QStringLiteral("notes.txt")));
    return text.open(QIODevice::WriteOnly) && text.write("not a picture\n") > 0;
}

bool boardReceivedOnly(SimBoard *board, const QByteArray &expected)
{
    const bool arrived = QTest::qWaitFor(
            [&] { return board->received().size() >= expected.size(); }, ArrivalTimeoutMs);
    // The extra 100 ms lets surplus bytes arrive, so a program that sends too much fails the
    // comparison. With nothing expected, the first wait ends at once and this one does the
    // checking.
    QTest::qWait(100);
    if (arrived && board->received() == expected)
        return true;
    qWarning() << "received" << board->received().size() << "bytes, expected" << expected.size()
               << ":" << board->received().left(200) << "against" << expected.left(200);
    return false;
}
