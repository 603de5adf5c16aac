#ifndef DEFERREDSTOPSIGNALS_H
#define DEFERREDSTOPSIGNALS_H

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

// While an object lives, SIGINT, SIGTERM and SIGHUP wait: they reach this
// thread, with whatever they do, once it goes. For a step that must not be
// cut in the middle, such as making a port's lock file and writing into it.
// Windows has no such signals to hold back: nothing is done there.
class DeferredStopSignals
{
public:
    DeferredStopSignals();
    ~DeferredStopSignals();

    // Holds them back in this thread for good, for a thread that leaves them
    // to another.
    static void holdForGood();

private:
    Q_DISABLE_COPY(DeferredStopSignals)

#ifndef Q_OS_WIN
    sigset_t m_previous; // the thread's mask before
#endif
};

#endif // DEFERREDSTOPSIGNALS_H
