/* Test scaffolding, never shipped: preloaded (LD_PRELOAD) into the Wine
 * processes of tools/test-windows.sh only, it gives pseudo-terminals the
 * modem lines of a USB serial port.
 *
 * Wine ends each wait for serial events (WaitCommEvent, from which Qt's serial
 * port starts every read) at once when it cannot read the modem lines, and a
 * pseudo-terminal has none: TIOCMGET fails there. The kit's USB serial port
 * reports DSR, CTS and CD. So on a pseudo-terminal TIOCMGET answers those, and
 * TIOCMSET, TIOCMBIS and TIOCMBIC (DTR and RTS) are taken and change nothing;
 * every other call goes to the system.
 *
 * Once the kit's end of the terminal has closed (a hang-up), TIOCMGET fails,
 * as it does for a USB serial port that was pulled: Wine then ends the wait,
 * and the program learns that the kit is gone. As with USB, where the host
 * notices a device gone only a moment later (and has long seen its last
 * bytes go out), that begins a while after the hang-up. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

enum { NoticedAfterMs = 200, Descriptors = 1024 };

/* When each descriptor's hang-up was first seen, in milliseconds; 0 for
 * none. Wine's threads may ask at once: the worst a race does is to start
 * the while again. */
static long long hungUpSince[Descriptors];

/* Unix 98 pseudo-terminals: character devices of majors 136 to 143. */
static int isPseudoTerminal(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136
           && major(status.st_rdev) <= 143;
}

static long long nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 + 1;
}

/* True once the other end has been closed for the while. */
static int isGone(int fd)
{
    struct pollfd hangUp = {.fd = fd};
    const int hungUp = poll(&hangUp, 1, 0) == 1 && (hangUp.revents & POLLHUP);
    if (fd < 0 || fd >= Descriptors)
        return hungUp;
    if (!hungUp) {
        hungUpSince[fd] = 0;
        return 0;
    }
    if (hungUpSince[fd] == 0)
        hungUpSince[fd] = nowMs();
    return nowMs() - hungUpSince[fd] >= NoticedAfterMs;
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
        if (request == TIOCMGET) {
            if (isGone(fd)) {
                errno = EIO;
                return -1;
            }
            *(int *)argument = TIOCM_DSR | TIOCM_CTS | TIOCM_CD;
        }
        return 0;
    }
    if (!next)
        next = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, argument);
}
