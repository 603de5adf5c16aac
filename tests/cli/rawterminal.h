#ifndef RAWTERMINAL_H
#define RAWTERMINAL_H

#include <QString>
#include <QtGlobal>

// A pseudo-terminal in raw mode for a test kit to sit behind: the program
// under test opens portName(), the kit reads and writes master(). Neither
// side is inherited by the programs a test starts, so closing it here hangs
// up for them.
class RawTerminal
{
public:
    RawTerminal();
    ~RawTerminal();

    bool isOpen() const { return m_master >= 0; }
    // Non-blocking.
    int master() const { return m_master; }
    QString portName() const { return m_portName; }

    // Closes both sides, as when the kit is pulled out.
    void close();

private:
    Q_DISABLE_COPY(RawTerminal)

    int m_master = -1;
    int m_slave = -1;
    QString m_portName;
};

#endif // RAWTERMINAL_H
