#include "ptyserver.h"

#include "simboard.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Large enough to take an image upload in a few reads.
constexpr int ReadChunk = 64 * 1024;

} // namespace

PtyServer::PtyServer(QObject *parent)
    : QObject(parent)
    , m_board(new SimBoard(this))
{
    connect(m_board, &SimBoard::resetRequested, this, &PtyServer::resetRequested);
}

PtyServer::~PtyServer()
{
    hangUp();
}

bool PtyServer::start()
{
    if (isServing())
        return true;
    m_errorString.clear();

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        fail(QStringLiteral("posix_openpt"));
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        fail(QStringLiteral("grantpt/unlockpt"));
        return false;
    }
    const char *path = ::ptsname(m_master);
    if (!path) {
        fail(QStringLiteral("ptsname"));
        return false;
    }
    const QString portName = QString::fromLocal8Bit(path);

    m_slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        fail(QStringLiteral("open %1").arg(portName));
        return false;
    }
    // Bytes pass unchanged in both directions: no echo, no line editing, no
    // translation of line ends.
    termios settings;
    if (::tcgetattr(m_slave, &settings) != 0) {
        fail(QStringLiteral("tcgetattr"));
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0) {
        fail(QStringLiteral("tcsetattr"));
        return false;
    }

    m_portName = portName;
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyServer::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyServer::writeMaster);
    return true;
}

void PtyServer::fail(const QString &what)
{
    m_errorString = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    hangUp();
}

void PtyServer::hangUp()
{
    // A listener may hang up from within readMaster(), that is from inside a
    // notifier's own signal: the notifiers are only switched off here and
    // deleted later.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
    m_portName.clear();
    m_output.clear();
}

void PtyServer::sendRaw(const QByteArray &bytes)
{
    if (!isServing())
        return;
    m_output.append(bytes);
    writeMaster();
}

void PtyServer::readMaster()
{
    bool processed = false;
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    while (isServing()) {
        const ssize_t count = ::read(m_master, buffer.data(), size_t(buffer.size()));
        if (count > 0) {
            const QByteArray bytes(buffer.constData(), int(count));
            emit bytesArrived(bytes);
            // The board's listeners may hang up (reset) while it works.
            const QByteArray answer = m_board->feed(bytes);
            processed = true;
            if (isServing())
                m_output.append(answer);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file or an error (EIO once no slave is open): the terminal
        // stays readable and would wake us without end, so stop listening.
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        break;
    }
    if (!processed)
        return;
    if (isServing())
        writeMaster();
    emit dataProcessed();
}

void PtyServer::writeMaster()
{
    while (isServing() && !m_output.isEmpty()) {
        const ssize_t count = ::write(m_master, m_output.constData(), size_t(m_output.size()));
        if (count > 0) {
            m_output.remove(0, int(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal is full: go on once the controller has read.
            m_writeNotifier->setEnabled(true);
            return;
        }
        // The terminal takes nothing any more; what is left is lost.
        m_output.clear();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}
