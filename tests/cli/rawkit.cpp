#include "rawkit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

RawKit::RawKit(const QHash<char, QByteArray> &answers, QObject *parent)
    : QObject(parent)
    , m_answers(answers)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    // Not inherited by the programs a test starts: a hang-up must reach them.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    const char *path = (::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) ? ::ptsname(m_master) : nullptr;
    if (path)
        m_slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings;
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    // Held open here as well, so that the terminal does not hang up between
    // the program's opening and closing it.
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_portName = QString::fromLocal8Bit(path);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RawKit::readMaster);
}

RawKit::~RawKit()
{
    delete m_notifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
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
    while ((count = ::read(m_master, buffer, sizeof buffer)) > 0)
        m_received.append(buffer, int(count));
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        m_notifier->setEnabled(false);

    QByteArray answer;
    int at;
    while ((at = m_received.indexOf("\x1b?", m_scanned)) >= 0 && at + 2 < m_received.size()) {
        answer += m_answers.value(m_received.at(at + 2));
        m_scanned = at + 3;
    }
    if (!m_replyAfter.isEmpty() && m_received.contains(m_replyAfter)) {
        answer += m_reply;
        m_replyAfter.clear();
    }
    if (!answer.isEmpty()) {
        [[maybe_unused]] const ssize_t written = ::write(m_master, answer.constData(), size_t(answer.size()));
    }
}
