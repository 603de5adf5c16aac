#ifndef KITCONNECTION_H
#define KITCONNECTION_H

#include "boardanswers.h"
#include "kitlink.h"

#include <QByteArrayList>
#include <QMap>
#include <QVector>

#include <functional>

// The link to one kit for a single command of peltactl: unlike the window's
// session it sends nothing of its own when it opens, and it waits, for the
// answers it asks for and for its bytes to leave.
class KitConnection : public KitLink
{
    Q_OBJECT

public:
    using Kind = BoardAnswers::Answer::Kind;

    explicit KitConnection(QObject *parent = nullptr);

    // Sends the commands, then the query for each kind of answer, and waits
    // until an answer of every kind has come, at most timeoutMs. Answers from
    // before the queries do not count, and only the kinds asked for are kept,
    // so that a board that floods the port with other lines costs nothing.
    bool ask(const QVector<Kind> &kinds, int timeoutMs, const QByteArrayList &commands = {});
    // The last answer of that kind, its key read by its bytes as the session
    // reads it.
    BoardAnswers::Answer answer(Kind kind) const { return m_answers.value(kind); }

    // Waits until every byte sent has left the port, for as long as bytes keep
    // moving. False when the kit was lost first or stopped taking bytes.
    bool waitUntilSent();

    // Lets queued bytes move and answers come in, without waiting.
    void processEvents();

private:
    void readAnswers();
    // Runs the event loop until done() holds, the kit is lost or timeoutMs has
    // passed without any event that wakes it making done() true.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);

    QVector<Kind> m_awaited;
    QMap<Kind, BoardAnswers::Answer> m_answers;
};

#endif // KITCONNECTION_H
