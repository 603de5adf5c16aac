#include "rawterminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

RawTerminal::RawTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    const char *path = (::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) ? ::ptsname(m_master)
                                                                               : nullptr;
    if (path)
        m_slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings;
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0) {
        close();
        return;
    }
    // The slave stays open here too, so that the terminal does not hang up
    // between the program's opening and closing it.
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_portName = QString::fromLocal8Bit(path);
}

RawTerminal::~RawTerminal()
{
    close();
}

void RawTerminal::close()
{
    for (int *fd : {&m_slave, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}
