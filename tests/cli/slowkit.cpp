/*
 * Feeds a SimBoard from a pseudo-terminal at a limited rate: a timer calls take(), which reads one
 * ration, passes it to the board and writes the board's answer back. A pause puts a limit on the
 * board's total count, so that unread bytes stay in the terminal. Screens that are not black are
 * stored as they change, and hanging up ends the timer and the terminal together.
 */
#include "slowkit.h"

#include "simboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

SlowKit::SlowKit(const QString &model, int bytesPerTick, int tickMs, QObject *parent)
    : QObject(parent)
    , m_board(new SimBoard(this))
    , m_bytesPerTick(bytesPerTick)
    , m_tick(this) // goes along when the kit is moved to a thread of its own
{
    m_board->setModelName(model);
    m_board->setRecording(false);
    connect(m_board, &SimBoard::screenChanged, this, [this] {
        const QImage screen = m_board->screen();
        for (int y = 0; y < screen.height(); ++y) {
            const uchar *line = screen.constScanLine(y);
            for (int x = 0; x < screen.width() * 3; ++x) {
                // One non-zero byte marks a drawn picture; a black screen runs through both loops
                // and is not kept.
                if (line[x]) {
                    m_pictures.append(screen);
                    return;
                }
            }
        }
    });

    if (!m_terminal.isOpen())
        return;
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
    m_terminal.close();
}

void SlowKit::pauseAt(qint64 bytes, qint64 creepTo)
{
    m_pauseAt = bytes;
    m_creepTo = creepTo;
    m_sinceCreep.start();
}

qint64 SlowKit::waiting() const
{
    int count = 0;
    if (!m_terminal.isOpen() || ::ioctl(m_terminal.master(), FIONREAD, &count) != 0)
        return 0;
    return count;
}

void SlowKit::take()
{
    if (!m_terminal.isOpen())
        return;
    qint64 wanted = m_bytesPerTick;
    if (m_pauseAt >= 0) {
        const qint64 received = m_board->bytesReceived();
        qint64 limit = m_pauseAt;
        // With a pause at 10000 and a creep to 20000, a board at 10000 may go up to 14096 after
        // 600 ms, within one tick's ration. Until the next step the limit is not above the count,
        // so nothing is read.
        if (received >= m_pauseAt && received < m_creepTo && m_sinceCreep.elapsed() >= CreepMs) {
            limit = qMin(m_creepTo, received + 4096);
            m_sinceCreep.start();
        }
        wanted = qMin(wanted, limit - received);
    }
    if (wanted <= 0)
        return;
    QByteArray bytes(int(wanted), Qt::Uninitialized);
    const ssize_t count = ::read(m_terminal.master(), bytes.data(), size_t(bytes.size()));
    if (count <= 0)
        return;
    bytes.truncate(int(count));
    const QByteArray answer = m_board->feed(bytes);
    if (!answer.isEmpty()) {
        [[maybe_unused]] const ssize_t written
                = ::write(m_terminal.master(), answer.constData(), size_t(answer.size()));
    }
}
