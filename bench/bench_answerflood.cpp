// Floods a session over a real pseudo-terminal with bytes that never end a
// line, as a broken board or the wrong device on the port might, and reports
// what the controller pays for it: CPU time of the thread that reads, and how
// far the resident memory grows. Afterwards the board answers the question the
// session asked when it connected; the flood only counts when that answer
// arrives.
//
// The board's side writes from a thread of its own, so its work and its small
// buffer are not part of the CPU figure; its stack is part of the memory one.

#include "tavikprotocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double GoalCpuSeconds = 1.0;
constexpr double GoalGrowthMiB = 8.0;
constexpr int GoalFloodMiB = 64;

const char AfterFlood[] = "after-flood";

struct Result
{
    double cpuSeconds = 0;
    double growthMiB = 0;
    bool answered = false;
};

std::map<int, Result> &results()
{
    static std::map<int, Result> all;
    return all;
}

// A line of /proc/self/status such as "VmRSS:" in KiB, or -1.
long statusKiB(const char *field)
{
    FILE *file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, length) == 0) {
            value = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// Starts a new peak of the resident memory at its present size.
bool resetPeakResident()
{
    FILE *file = std::fopen("/proc/self/clear_refs", "w");
    if (!file)
        return false;
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= size_t(count);
    }
    return true;
}

// The board's side: the flood, then the answer to the version query once it
// has been read, on a line of its own after the flood's line.
void board(int master, qint64 floodBytes)
{
    const std::string chunk(64 * 1024, 'x');
    for (qint64 left = floodBytes; left > 0;) {
        const size_t size = size_t(std::min<qint64>(left, qint64(chunk.size())));
        if (!writeAll(master, chunk.data(), size))
            return;
        left -= qint64(size);
    }
    std::string received;
    char buffer[256];
    while (received.find("\x1b?V") == std::string::npos) {
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        received.append(buffer, size_t(count));
    }
    const std::string answer = std::string("\nversion=") + AfterFlood + "\n";
    writeAll(master, answer.data(), answer.size());
}

void flood(benchmark::State &state)
{
    const int floodMiB = int(state.range(0));
    const qint64 floodBytes = qint64(floodMiB) * 1024 * 1024;

    for (auto _ : state) {
        state.PauseTiming();
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        const QString port = QString::fromLocal8Bit(::ptsname(master));
        auto *session = new TavikProtocol;
        // The port is raw once open; only then may the flood start.
        if (!session->openPort(port)) {
            state.SkipWithError("the session did not open the terminal");
            delete session;
            ::close(master);
            return;
        }
        QCoreApplication::processEvents();
        const bool peakReset = resetPeakResident();
        const long residentBefore = statusKiB("VmRSS:");
        const double cpuBefore = threadCpuSeconds();
        state.ResumeTiming();

        std::thread writer(board, master, floodBytes);
        QElapsedTimer timer;
        timer.start();
        while (session->version() != QLatin1String(AfterFlood) && timer.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

        state.PauseTiming();
        Result result;
        result.cpuSeconds = threadCpuSeconds() - cpuBefore;
        result.answered = session->version() == QLatin1String(AfterFlood);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = peakReset ? statusKiB("VmHWM:") : usage.ru_maxrss;
        result.growthMiB = double(peak - residentBefore) / 1024.0;
        delete session;
        if (result.answered) {
            writer.join();
            ::close(master);
        } else {
            // The board may be stuck writing to a terminal nobody reads.
            writer.detach();
        }
        state.ResumeTiming();

        state.counters["cpu_s"] = result.cpuSeconds;
        state.counters["growth_MiB"] = result.growthMiB;
        results()[floodMiB] = result;
        if (!result.answered) {
            state.SkipWithError("no answer after the flood");
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    benchmark::RegisterBenchmark("answerFlood/MiB", flood)
            ->Arg(8)
            ->Arg(16)
            ->Arg(32)
            ->Arg(GoalFloodMiB)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nFlood without a line feed, then one answer\n");
    std::printf("%-10s %12s %16s %10s %s\n", "MiB", "CPU s", "memory MiB", "answered", "goal");
    for (const auto &[floodMiB, result] : results()) {
        const bool goal = floodMiB == GoalFloodMiB;
        const bool met = result.answered && result.cpuSeconds < GoalCpuSeconds && result.growthMiB < GoalGrowthMiB;
        std::printf("%-10d %12.3f %16.1f %10s %s\n", floodMiB, result.cpuSeconds, result.growthMiB,
                    result.answered ? "yes" : "NO",
                    goal ? (met ? "met (under 1 s, under 8 MiB)" : "MISSED (under 1 s, under 8 MiB)") : "");
    }
    return 0;
}
