#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

// What the benchmarks share: the picture they time and the reporter that
// keeps each benchmark's median for a table at the end.

#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A smooth gradient with noise on top, roughly a photo and what one costs to read.
inline QImage photo(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 noise = random.generate();
            const int r = (x * 255 / width + int(noise & 0x3f)) & 0xff;
            const int g = (y * 255 / height + int((noise >> 8) & 0x3f)) & 0xff;
            const int b = ((x + y) * 255 / (width + height) + int((noise >> 16) & 0x3f)) & 0xff;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// Prints as the console does and collects the median of every benchmark, in
// milliseconds by name, for the table a subclass prints in Finalize().
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    MedianCollector()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

protected:
    std::map<std::string, double> m_medians;
};

#endif // BENCHSUPPORT_H
