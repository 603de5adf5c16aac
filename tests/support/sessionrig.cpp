/*
 * Connects a session to a simulated kit and turns their asynchronous traffic into values a test
 * can compare. Spies record the session's signals from construction on, and answers() reads one of
 * them. To learn that the traffic in one direction has ended, a marker is sent last that way and
 * waited for. connectTo() comes first, as it starts the kit and opens the port.
 */
#include "sessionrig.h"

#include "wirebytes.h"

#include <QSerialPort>
#include <QtTest>

SessionRig::SessionRig()
    : values(&session, &TavikProtocol::valueReceived)
    , lost(&session, &TavikProtocol::disconnected)
{
}

QSerialPort *SessionRig::port() const
{
    return session.findChild<QSerialPort *>();
}

QList<SessionRig::Answer> SessionRig::answers() const
{
    QList<Answer> result;
    for (const QList<QVariant> &arguments : values)
        result.append({arguments.at(0).toByteArray(), arguments.at(1).toByteArray()});
    return result;
}

bool SessionRig::connectTo(const QString &model)
{
    // Each way to fail says why in the test's log.
    if (!board()->setModelName(model)) {
        qWarning("no panel model %s", qPrintable(model));
        return false;
    }
    if (!server.start()) {
        qWarning("no kit: %s", qPrintable(server.errorString()));
        return false;
    }
    if (!session.openPort(server.portName())) {
        qWarning("cannot open %s: %s", qPrintable(server.portName()), qPrintable(session.errorString()));
        return false;
    }
    if (!QTest::qWaitFor([this] { return values.count() >= 5; }, ArrivalTimeoutMs)) {
        qWarning("%d of the 5 answers to the connect queries came", int(values.count()));
        return false;
    }
    return true;
}

QByteArray SessionRig::receivedSoFar()
{
    // Leaves the session's default delay at MarkerDelay. The wait ends only when this command is
    // the very last thing in the board's log.
    session.setDefaultDelay(MarkerDelay);
    const QByteArray marker = Esc + "!D" + QByteArray::number(MarkerDelay) + ',';
    if (!QTest::qWaitFor([this, &marker] { return board()->received().endsWith(marker); }, ArrivalTimeoutMs))
        return QByteArray("(marker missing)");
    const QByteArray all = board()->received();
    return all.left(all.size() - marker.size());
}

QList<SessionRig::Answer> SessionRig::answersTo(const QByteArray &bytes)
{
    // Drops the answers recorded earlier, so the result holds only what comes from here on.
    values.clear();
    // `bytes` has to end its own last line, or the marker would not start a new one.
    server.sendRaw(bytes + "marker=end\n");
    const Answer marker(QByteArray("marker"), QByteArray("end"));
    if (!QTest::qWaitFor([this, &marker] { return answers().contains(marker); }, ArrivalTimeoutMs))
        return {{QByteArray("(marker missing)"), QByteArray()}};
    QList<Answer> result = answers();
    result.removeAll(marker);
    return result;
}
