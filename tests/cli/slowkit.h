#ifndef SLOWKIT_H
#define SLOWKIT_H

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "rawterminal.h"

class SimBoard;

// A simulated board behind a pseudo-terminal that takes the controller's
// bytes at a set pace: at most `bytesPerTick` every `tickMs`, as a board that
// is slow to draw. Whatever it has not taken waits in the terminal and then
// in the controller's port. It answers as the board does, and keeps every
// picture that it showed.
class SlowKit : public QObject
{
    Q_OBJECT

public:
    SlowKit(const QString &model, int bytesPerTick, int tickMs = 5, QObject *parent = nullptr);
    ~SlowKit() override;

    bool isOpen() const { return m_terminal.isOpen(); }
    QString portName() const { return m_terminal.portName(); }
    SimBoard *board() const { return m_board; }

    // Closes the terminal, as when the kit is pulled out.
    void hangUp();

    // Takes nothing more once the board has received this many bytes in all,
    // until resumed; what comes meanwhile waits in the terminal. With a
    // later count to creep to, it then still takes a terminal's unit of room
    // (4096 bytes) every CreepMs up to that count, so that the program sees
    // its bytes move however long the test takes.
    static constexpr int CreepMs = 600;
    void pauseAt(qint64 bytes, qint64 creepTo = -1);
    void resume() { m_pauseAt = -1; }
    // Bytes that wait in the terminal for the board to take them.
    qint64 waiting() const;

    // The screens after each upload, in order (the cleared screen before each
    // upload left out, so pictures must not be all black).
    QList<QImage> pictures() const { return m_pictures; }

private:
    void take();

    SimBoard *m_board;
    RawTerminal m_terminal;
    int m_bytesPerTick;
    qint64 m_pauseAt = -1;
    qint64 m_creepTo = -1;
    QElapsedTimer m_sinceCreep;
    QTimer m_tick;
    QList<QImage> m_pictures;
};

#endif // SLOWKIT_H
