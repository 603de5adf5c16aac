#include "deferredstopsignals.h"

#ifndef Q_OS_WIN
#include <pthread.h>

namespace {

// SIGINT, SIGTERM and SIGHUP held back in this thread; the mask before, if wanted.
void hold(sigset_t *previous)
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, previous);
}

} // namespace
#endif

DeferredStopSignals::DeferredStopSignals()
{
#ifndef Q_OS_WIN
    hold(&m_previous);
#endif
}

DeferredStopSignals::~DeferredStopSignals()
{
#ifndef Q_OS_WIN
    // What came meanwhile is delivered here.
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
#endif
}

void DeferredStopSignals::holdForGood()
{
#ifndef Q_OS_WIN
    hold(nullptr);
#endif
}
