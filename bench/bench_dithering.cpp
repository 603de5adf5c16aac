// Times ImageEncoder::encode with each dithering method on panel-sized
// pictures, and ends with a table of the medians against the time each case
// should stay under. "atkinson" is the window's encoding through
// ImageEncoder; "atkinson (general)" the same stream asked of PanelEncoder.

#include "benchsupport.h"
#include "encodeoptions.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelencoder.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Odd, so the median is one of the measured times and not the mean of two. The table's heading
// prints the same constant that the registration uses.
constexpr int Repetitions = 9;
constexpr double TargetMs = 1.0;

struct Panel
{
    // Both the column's heading and the second half of the benchmark's name, so it must differ
    // between panels: two equal labels would share one median.
    const char *label;
    const char *model;
    // The same seed goes to photo() for every method, so the rows of a column compare ditherings
    // on one picture.
    int seed;
};

const Panel Panels[] = {
    {"mono 400x240", "LS027B7DH01", 1},
    {"colour 400x240", "LPM027M128B", 2},
    {"mono 336x536", "LS032B7DD02", 3},
};

// Registration and the table's lookup both build the key here, for example "jarvis serpentine/mono
// 400x240"; a name put together in another way would leave its cell at "-".
std::string caseName(const std::string &method, const Panel &panel)
{
    return method + "/" + panel.label;
}

class MedianTable : public MedianCollector
{
public:
    // The order of the methods is the order of the rows. They are held as a copy, so names added
    // later do not reach the table.
    explicit MedianTable(std::vector<std::string> methods)
        : m_methods(std::move(methods))
    {
    }

    void Finalize() override
    {
        MedianCollector::Finalize();
        std::printf("\nMedian wall time of %d repetitions, milliseconds (target %.1f)\n", Repetitions, TargetMs);
        std::printf("%-20s", "method");
        for (const Panel &panel : Panels)
            std::printf(" %16s", panel.label);
        std::printf("\n");
        for (const std::string &method : m_methods) {
            std::printf("%-20s", method.c_str());
            for (const Panel &panel : Panels) {
                // A case left out, for instance by --benchmark_filter, has no median. Looking it
                // up with find() keeps it apart from a time of zero, and its cell shows a dash.
                const auto it = m_medians.find(caseName(method, panel));
                if (it == m_medians.end()) {
                    std::printf(" %16s", "-");
                    continue;
                }
                char cell[32];
                // The unrounded median is compared: exactly 1.0 passes, while 1.0004 is printed as
                // "1.000 MISSED".
                std::snprintf(cell, sizeof cell, "%.3f%s", it->second, it->second <= TargetMs ? "" : " MISSED");
                std::printf(" %16s", cell);
            }
            std::printf("\n");
        }
    }

private:
    std::vector<std::string> m_methods;
};

} // namespace

int main(int argc, char **argv)
{
    // Takes the library's own flags out of argv first, so that the check after it sees only what
    // nobody understood.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::vector<std::string> methods;
    auto add = [&methods](const std::string &method, const EncodeOptions &options, bool general) {
        methods.push_back(method);
        for (const Panel &panel : Panels) {
            const ModelInfo info = modelCatalog.value(QLatin1String(panel.model));
            // Made at registration, so the picture's making stays out of the timed loop.
            const QImage picture
                    = photo(info.width, info.height, QImage::Format_ARGB32, quint32(panel.seed));
            // Captured by value: the body runs only in RunSpecifiedBenchmarks(), when these locals
            // and the caller's options are gone.
            benchmark::RegisterBenchmark(caseName(method, panel).c_str(),
                                         [picture, info, options, general](benchmark::State &state) {
                                             for (auto _ : state) {
                                                 QByteArray stream =
                                                         general ? PanelEncoder::encode(picture, info, options)
                                                                 : ImageEncoder::encode(picture, info, options);
                                                 benchmark::DoNotOptimize(stream.data());
                                             }
                                         })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(Repetitions)
                    ->ReportAggregatesOnly(true);
        }
    };
    for (EncodeOptions::Dither dither : EncodeOptions::allDithers()) {
        EncodeOptions options;
        options.dither = dither;
        add(EncodeOptions::ditherName(dither).toStdString(), options, false);
    }
    // Passes default options, so the label rests on Atkinson being the default dithering.
    add("atkinson (general)", EncodeOptions(), true);
    EncodeOptions serpentine;
    serpentine.dither = EncodeOptions::Dither::Jarvis;
    serpentine.serpentine = true;
    add("jarvis serpentine", serpentine, false);

    // Must follow the last add(), because the table copies the list of methods.
    MedianTable table(methods);
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
