#include "slowkit.h"

#include "simboard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

SlowKit::SlowKit(const QString &model, int bytesPerTick, int tickMs, QObject *parent)
    : QObject(parent)
    , m_board(new SimBoard(this))
    , m_bytesPerTick(bytesPerTick)
{
    m_board->setModelName(model);
    m_board->setRecording(false);
    connect(m_board, &SimBoard::screenChanged, this, [this] {
        const QImage screen = m_board->screen();
        for (int y = 0; y < screen.height(); ++y) {
            const uchar *line = screen.constScanLine(y);
            for (int x = 0; x < screen.width() * 3; ++x) {
                if (line[x]) {
                    m_pictures.append(screen);
                    return;
                }
            }
        }
    });

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    // Not inherited by the programs under test, so that closing it here hangs up.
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
    // The slave stays open here too, so that the terminal does not hang up
    // between the program's opening and closing it.
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_portName = QString::fromLocal8Bit(path);
    connect(&m_tick, &QTimer::timeout, this, &SlowKit::take);
    m_tick.start(tickMs);
}

SlowKit::~SlowKit()
{
    hangUp();
}

void SlowKit::hangUp()
{
    m_tick.stop();
    for (int *fd : {&m_slave, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SlowKit::take()
{
    if (m_master < 0)
        return;
    QByteArray bytes(m_bytesPerTick, Qt::Uninitialized);
    const ssize_t count = ::read(m_master, bytes.data(), size_t(bytes.size()));
    if (count <= 0)
        return;
    bytes.truncate(int(count));
    const QByteArray answer = m_board->feed(bytes);
    if (!answer.isEmpty()) {
        [[maybe_unused]] const ssize_t written = ::write(m_master, answer.constData(), size_t(answer.size()));
    }
}
