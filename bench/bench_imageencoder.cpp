// Times ImageEncoder::encode against the step-by-step reference encoder on
// panel-sized pictures and on phone photos, and ends with a table of the
// medians, their ratio and the time each case should stay under.

#include "benchsupport.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "referenceencoder.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Repetitions = 9;

struct Case
{
    std::string name;
    QString model;
    QImage picture;
    // Limit for the production encoder's median; the reference is not held to any.
    double targetMs;
};

// Built once, at the first call, and then handed out by reference. The benchmarks keep references
// to the elements, so the vector must not grow or shrink after registration. The pictures stay in
// memory to the end: each of the two large photos takes 3000 x 4000 x 4 = 48,000,000 bytes.
std::vector<Case> &cases()
{
    static std::vector<Case> all = {
        {"mono 400x240, picture 400x240", QStringLiteral("LS027B7DH01"),
         photo(400, 240, QImage::Format_ARGB32, 1), 0.5},
        {"colour 400x240, picture 400x240", QStringLiteral("LPM027M128B"),
         photo(400, 240, QImage::Format_ARGB32, 2), 1.0},
        {"mono 336x536, picture 336x536", QStringLiteral("LS032B7DD02"),
         photo(336, 536, QImage::Format_ARGB32, 3), 1.0},
        {"colour 400x240, photo 3000x4000 RGB32", QStringLiteral("LPM027M128B"),
         photo(3000, 4000, QImage::Format_RGB32, 4), 10.0},
        {"colour 400x240, photo 4000x3000 ARGB32", QStringLiteral("LPM027M128B"),
         photo(4000, 3000, QImage::Format_ARGB32, 5), 10.0},
    };
    return all;
}

// First half of a benchmark's name, as in "production/mono 400x240, picture 400x240"; registration
// and median() must use the same one.
const char *const Production = "production";
const char *const Reference = "reference";

// Collects the median of every benchmark and prints the comparison at the end.
class MedianTable : public MedianCollector
{
public:
    void Finalize() override
    {
        MedianCollector::Finalize();
        std::printf("\nMedian wall time of %d repetitions, milliseconds\n", Repetitions);
        std::printf("%-42s %11s %11s %8s %8s\n", "case", "production", "reference", "ratio", "target");
        for (const Case &c : cases()) {
            const double production = median(Production, c);
            const double reference = median(Reference, c);
            // A case that was filtered out altogether gets no row; with one encoder missing, the
            // row stays and shows dashes for it.
            if (production < 0 && reference < 0)
                continue;
            // The ratio says how many times faster production is: 0.4 ms against 6 ms gives
            // "15.0x". It is passed as -1 when either median is missing, which format() turns into
            // a dash. The strings that format() returns live until the whole printf statement
            // ends, so their c_str() pointers hold.
            std::printf("%-42s %11s %11s %8s %8.1f %s\n", c.name.c_str(), format(production, "%.3f").c_str(),
                        format(reference, "%.3f").c_str(),
                        format(production > 0 && reference > 0 ? reference / production : -1, "%.1fx").c_str(),
                        c.targetMs, production < 0 ? "" : (production <= c.targetMs ? "met" : "MISSED"));
        }
    }

private:
    // The median in milliseconds, or -1 when the benchmark did not run.
    double median(const char *encoder, const Case &c) const
    {
        const auto it = m_medians.find(encoder + std::string("/") + c.name);
        return it == m_medians.end() ? -1 : it->second;
    }

    // The pattern must take exactly one double. Negative values stand for "not measured", which no
    // real time or ratio can be.
    static std::string format(double value, const char *pattern)
    {
        if (value < 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }
};

// Looks the panel up before the loop, so that only the encoding is timed. The encoder can be
// anything callable with a picture and a panel.
template <typename Encoder>
void encodeCase(benchmark::State &state, const Case &c, Encoder encoder)
{
    const ModelInfo panel = modelCatalog.value(c.model);
    for (auto _ : state) {
        QByteArray stream = encoder(c.picture, panel);
        benchmark::DoNotOptimize(stream.data());
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    for (const Case &c : cases()) {
        const ModelInfo panel = modelCatalog.value(c.model);
        // Compares the streams before any timing, since a ratio between encoders with different
        // output would mean nothing. It also runs the production encoder once on each case, so its
        // first-use work is done before the clock starts.
        if (ImageEncoder::encode(c.picture, panel) != ReferenceEncoder::encode(c.picture, panel)) {
            std::fprintf(stderr, "%s: production and reference streams differ\n", c.name.c_str());
            return 1;
        }
        benchmark::RegisterBenchmark((Production + std::string("/") + c.name).c_str(),
                                     [&c](benchmark::State &state) {
                                         // A lambda, because ImageEncoder::encode can also be
                                         // called with options, and encodeCase() passes just two
                                         // arguments.
                                         encodeCase(state, c, [](const QImage &picture, const ModelInfo &panel) {
                                             return ImageEncoder::encode(picture, panel);
                                         });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(Repetitions)
            ->ReportAggregatesOnly(true);
        // The reference gets a shorter minimum time per repetition than the library's default,
        // which keeps the whole run short.
        benchmark::RegisterBenchmark((Reference + std::string("/") + c.name).c_str(),
                                     [&c](benchmark::State &state) {
                                         encodeCase(state, c, ReferenceEncoder::encode);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(Repetitions)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.2);
    }

    // The check of the encoder's sampling that the first picture of a
    // process pays for, run again here on a warm heap. (In a fresh process
    // the first touch of memory and Qt's own first use add to it.)
    benchmark::RegisterBenchmark("sampling check",
                                 [](benchmark::State &state) {
                                     for (auto _ : state) {
                                         // Forgets the earlier result on every pass; without this
                                         // only the first pass would do the check. Registered
                                         // last, so that by default these resets come after the
                                         // encoders' timings. Its name matches no case, so the
                                         // comparison table has no row for it.
                                         ImageEncoder::resetSamplingCheck();
                                         benchmark::DoNotOptimize(ImageEncoder::samplesDirectly());
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);

    MedianTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
