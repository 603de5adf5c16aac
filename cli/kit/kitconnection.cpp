/*
 * Puts blocking waits on top of a link that works by signals. ask() and waitUntilSent() each hand
 * waitFor() a condition, and it runs a local event loop until that holds. Meanwhile readAnswers()
 * fills m_answers, and other slots can run too, even ones that close the port.
 */
#include "kitconnection.h"

#include "portaccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

KitConnection::KitConnection(QObject *parent)
    : KitLink(parent)
{
    connect(this, &KitLink::readyRead, this, &KitConnection::readAnswers);
}

bool KitConnection::ask(const QVector<Kind> &kinds, int timeoutMs, const QByteArrayList &commands)
{
    m_awaited = kinds;
    // Only the kinds asked for now are cleared; an answer from an earlier ask() for another kind
    // can still be read.
    for (Kind kind : kinds)
        m_answers.remove(kind);
    for (const QByteArray &command : commands)
        send(command);
    for (Kind kind : kinds)
        send(BoardAnswers::queryFor(kind));
    // One time limit covers all the kinds together. With no kinds the condition holds at once, so
    // nothing is waited for.
    return waitFor(
            [this, &kinds] {
                for (Kind kind : kinds) {
                    if (!m_answers.contains(kind))
                        return false;
                }
                return true;
            },
            timeoutMs);
}

bool KitConnection::waitUntilSent()
{
    while (isOpen() && bytesToWrite() > 0) {
        // Each change starts the stall time afresh: 500 bytes falling to 300 earns the rest
        // another full wait.
        const qint64 before = bytesToWrite();
        // Bytes that keep moving are worth waiting for; a kit that takes none
        // for the stall time is not.
        if (!waitFor([this, before] { return !isOpen() || bytesToWrite() != before; },
                     PortAccess::StallTimeoutMs))
            break;
    }
    emit progress(bytesSent());
    // Once the port is gone the totals decide: 900 of 1000 bytes is a failure, 1000 of 1000 a
    // success.
    if (isLost() || !isOpen())
        return bytesSent() == bytesQueued();
    return bytesToWrite() == 0;
}

void KitConnection::processEvents()
{
    QCoreApplication::processEvents();
}

void KitConnection::readAnswers()
{
    QByteArray key;
    QByteArray value;
    while (takeAnswer(&key, &value)) {
        const BoardAnswers::Answer answer = BoardAnswers::decodeKeyBytes(key, value);
        if (m_awaited.contains(answer.kind))
            m_answers.insert(answer.kind, answer);
    }
}

bool KitConnection::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        // Worked out again after each wake: with 1000 ms allowed and a wake at 300, the next timer
        // gets 700.
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (isLost() || !isOpen() || left <= 0)
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &KitLink::readyRead, &loop, &QEventLoop::quit);
        connect(this, &KitLink::progress, &loop, &QEventLoop::quit);
        connect(this, &KitLink::lost, &loop, &QEventLoop::quit);
        connect(this, &KitLink::closing, &loop, &QEventLoop::quit);
        timer.start(int(left));
        loop.exec();
    }
    return true;
}
