// Times a whole factory restore of the colour 400 x 240 panel: loading,
// encoding and queueing its ten pictures, up to the moment the call returns.
// The bytes leave afterwards; draining them is not part of the figure.

#include "ptyserver.h"
#include "simboard.h"
#include "tavikprotocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

// Polls the condition between passes of the event loop, because the session and the port only make
// progress while events are handled. A condition that already holds returns true without handling
// any event. The timeout is looked at between passes only, so a long handler can overrun it.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    PtyServer server;
    server.board()->setModelName(QStringLiteral("LPM027M128B"));
    server.board()->setRecording(false);
    if (!server.start()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    TavikProtocol session;
    // The wait starts only if the port opened. It lets the kit's answers arrive before anything is
    // timed, so that the restore is measured on a session that already knows its panel.
    if (!session.openPort(server.portName())
        || !waitFor([&] { return session.isResetable() && session.isRGB(); })) {
        std::fprintf(stderr, "the simulated kit did not answer\n");
        return 1;
    }
    // The session's own port, found through Qt's object tree, lets the benchmark watch the write
    // queue.
    auto *port = session.findChild<QSerialPort *>();

    benchmark::RegisterBenchmark("factoryReset/LPM027M128B",
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         session.factoryReset();
                                         // Drains the queue with the clock stopped. Otherwise each
                                         // restore would add its pictures to those still unsent
                                         // from the one before.
                                         state.PauseTiming();
                                         waitFor([port] { return port->bytesToWrite() == 0; });
                                         state.ResumeTiming();
                                     }
                                 })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
