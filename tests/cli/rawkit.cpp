/*
 * Plays a scripted kit: when the terminal's master side turns readable, the notifier has
 * readMaster() drain it, look up an answer for each complete query and write the answers back,
 * which needs a running event loop.
 */
#include "rawkit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

RawKit::RawKit(const QHash<char, QByteArray> &answers, QObject *parent)
    : QObject(parent)
    , m_answers(answers)
{
    if (!m_terminal.isOpen())
        return;
    m_notifier = new QSocketNotifier(m_terminal.master(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RawKit::readMaster);
}

RawKit::~RawKit()
{
    // Child objects go only after the members, so without this the notifier would outlive the
    // descriptor that m_terminal closes.
    delete m_notifier;
}

void RawKit::replyAfter(const QByteArray &text, const QByteArray &reply)
{
    m_replyAfter = text;
    m_reply = reply;
}

void RawKit::readMaster()
{
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(m_terminal.master(), buffer, sizeof buffer)) > 0)
        m_received.append(buffer, int(count));
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        m_notifier->setEnabled(false);

    QByteArray answer;
    int at;
    while ((at = m_received.indexOf("\x1b?", m_scanned)) >= 0 && at + 2 < m_received.size()) {
        answer += m_answers.value(m_received.at(at + 2));
        // Resumes behind this query, so none is answered twice; a query cut off before its letter
        // stays for the next read.
        m_scanned = at + 3;
    }
    if (!m_replyAfter.isEmpty() && m_received.contains(m_replyAfter)) {
        answer += m_reply;
        m_replyAfter.clear();
    }
    if (!answer.isEmpty()) {
        [[maybe_unused]] const ssize_t written
                = ::write(m_terminal.master(), answer.constData(), size_t(answer.size()));
    }
}
