#ifndef SESSIONFEEDER_H
#define SESSIONFEEDER_H

#include "answerreader.h"
#include "plainsplitter.h"
#include "sessionexpectation.h"
#include "tavikprotocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// Hands bytes to a session the way its port's onDataReady() hands over
// readAll(), and holds the answers it tells and what it shows after each
// against a plain splitter over the same bytes.
class SessionFeeder
{
public:
    SessionFeeder();

    void feed(const QByteArray &piece);
    // Closes the port at once.
    void close();
    // Closes the port while the n-th answer from now (0: the next) is
    // handed on, as a listener may.
    void closeAtAnswer(int n) { m_closeAfter = n; }
    // The answers so far are the plain splitter's, and the session shows
    // what they say.
    void finish();

    int fedBytes() const { return m_fedBytes; }

private:
    using Answer = QPair<QByteArray, QByteArray>;

    TavikProtocol m_session;
    PlainSplitter m_splitter {AnswerReader::MaxLineLength};
    SessionExpectation m_expected;
    QList<Answer> m_expectedAnswers;
    QList<SessionExpectation> m_expectedAfter; // once each answer is applied
    QList<Answer> m_answers;
    int m_closeAfter = -1;
    int m_fedBytes = 0;
};

#endif // SESSIONFEEDER_H
