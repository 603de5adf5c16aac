#include "deferredstopsignals.h"

#ifndef Q_OS_WIN
#include <pthread.h>
#endif

DeferredStopSignals::DeferredStopSignals()
{
#ifndef Q_OS_WIN
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
#endif
}

DeferredStopSignals::~DeferredStopSignals()
{
#ifndef Q_OS_WIN
    // What came meanwhile is delivered here.
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
#endif
}
