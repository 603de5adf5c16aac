#ifndef SESSIONRIG_H
#define SESSIONRIG_H

#include "ptyserver.h"
#include "simboard.h"
#include "tavikprotocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QString>

// A simulated kit on a real pseudo-terminal and a session talking to it. The
// kit comes first, so the session is torn down while the kit is still there.
struct SessionRig
{
    using Answer = QPair<QByteArray, QByteArray>;

    // Generous: only ever reached when something is broken.
    static constexpr int ArrivalTimeoutMs = 30000;
    // The slide delay of the marker command that ends what a test looks at.
    static constexpr int MarkerDelay = 77;

    SessionRig();

    SimBoard *board() const { return server.board(); }
    // The session's own port.
    QSerialPort *port() const;

    // The answers the session has handed on so far, key and value.
    QList<Answer> answers() const;

    // Starts the kit with the given panel, connects, and waits for the answers
    // to the connect queries.
    bool connectTo(const QString &model = QStringLiteral("LS027B7DH01"));

    // Sends a marker command that nothing else sends, waits until it has
    // reached the board and returns what the board received before it:
    // everything the session wrote since the log was cleared.
    QByteArray receivedSoFar();

    // Sends raw bytes from the board followed by a marker line, waits for the
    // marker and returns the answers that came before it.
    QList<Answer> answersTo(const QByteArray &bytes);

    PtyServer server;
    TavikProtocol session;
    QSignalSpy values;
    QSignalSpy lost;
};

#endif // SESSIONRIG_H
