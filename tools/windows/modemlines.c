/* Test scaffolding, never shipped: preloaded (LD_PRELOAD) into the Wine
 * processes of tools/test-windows.sh only, it gives pseudo-terminals the
 * modem lines of a USB serial port.
 *
 * Wine ends each wait for serial events (WaitCommEvent, from which Qt's serial
 * port starts every read) at once when it cannot read the modem lines, and a
 * pseudo-terminal has none: TIOCMGET fails there. The kit's USB serial port
 * reports DSR, CTS and CD. So on a pseudo-terminal TIOCMGET answers those, and
 * TIOCMSET, TIOCMBIS and TIOCMBIC (DTR and RTS) are taken and change nothing;
 * every other call goes to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

/* Unix 98 pseudo-terminals: character devices of majors 136 to 143. */
static int isPseudoTerminal(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136
           && major(status.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...)
{
    static int (*next)(int, unsigned long, ...);
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);

    const int modemLines = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS
                           || request == TIOCMBIC;
    if (modemLines && isPseudoTerminal(fd)) {
        if (request == TIOCMGET)
            *(int *)argument = TIOCM_DSR | TIOCM_CTS | TIOCM_CD;
        return 0;
    }
    if (!next)
        next = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, argument);
}
