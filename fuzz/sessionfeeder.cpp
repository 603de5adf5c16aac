/*
 * Gives each piece of bytes to a plain splitter first and to the session second, and compares
 * their answers one by one. The order matters: the valueReceived handler runs inside readAnswers()
 * and looks up the expectations that the splitter pass has just appended.
 */
#include "sessionfeeder.h"

#include "fuzzsupport.h"
#include "tavikcommands.h"

using FuzzSupport::check;

SessionFeeder::SessionFeeder()
{
    QObject::connect(&m_session, &TavikProtocol::valueReceived,
                     [this](QByteArray key, QByteArray value) {
                         m_answers.append({key, value});
                         const int index = m_answers.size() - 1;
                         if (!(index < m_expectedAnswers.size()
                               && m_answers.last() == m_expectedAnswers.at(index)))
                             FuzzSupport::fail("an answer other than the plain splitter's",
                                               key + '=' + value);
                         // The session has applied the answer before telling.
                         m_expectedAfter.at(index).checkSession(m_session);
                         // Counts down to the chosen answer and disarms itself: from 1, the first
                         // answer leaves 0, the second closes the port and leaves -1.
                         if (m_closeAfter >= 0 && m_closeAfter-- == 0)
                             m_session.closePort();
                     });
}

void SessionFeeder::feed(const QByteArray &piece)
{
    m_fedBytes += piece.size();
    // A copy, because the handler still has to count m_closeAfter down over the same answers.
    int closeAt = m_closeAfter;
    m_splitter.feed(piece, [&](const QByteArray &line) {
        QByteArray key;
        QByteArray value;
        if (!TavikCommands::splitAnswerLine(line, &key, &value))
            return false;
        m_expected.take(key, value, line);
        m_expectedAnswers.append({key, value});
        // A snapshot per answer, since one piece can bring several and the handler checks the
        // state after each.
        m_expectedAfter.append(m_expected);
        return closeAt >= 0 && closeAt-- == 0;
    });

    m_session.readAnswers(piece);
    // The handler notices extra or different answers; only the count shows missing ones.
    if (m_answers.size() != m_expectedAnswers.size())
        FuzzSupport::fail("the session left out answers",
                          QByteArray::number(m_expectedAnswers.size() - m_answers.size()));
}

void SessionFeeder::close()
{
    m_session.closePort();
    m_splitter.clear();
    m_closeAfter = -1;
}

void SessionFeeder::finish()
{
    check(m_answers == m_expectedAnswers, "the answers differ from the plain splitter's");
    m_expected.checkSession(m_session);
    m_expected.checkProperties(m_session);
}
