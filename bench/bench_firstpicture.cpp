// What the first picture of a process pays for: the encoder's check of its
// own sampling against Qt's calls (samplingcheck.h), which runs once per
// pixel format in a process. Each case runs in a new process, many times;
// the table shows the median and the range of the check, of the first
// picture's encoding (check included) and of the next picture's.
//
//     bench_firstpicture [RUNS]

#include "benchsupport.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "samplingcheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double TargetMs = 1.0;

struct Case
{
    const char *name;
    QImage::Format format; // Format_Invalid: every format's check, as one call
};

// RGB32 and ARGB32_Premultiplied are what the programs hand the encoder
// (PictureReader::asDisplayed); ARGB32 reads through tables made at first use.
const Case Cases[] = {
    {"RGB32 (photos, opaque PNG)", QImage::Format_RGB32},
    {"ARGB32_Premultiplied (translucent PNG)", QImage::Format_ARGB32_Premultiplied},
    {"Grayscale8", QImage::Format_Grayscale8},
    {"Indexed8", QImage::Format_Indexed8},
    {"ARGB32 (its tables included)", QImage::Format_ARGB32},
    {"every format at once", QImage::Format_Invalid},
};

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// In the new process: the check, then two pictures of a phone photo's shape.
int runChild(int caseIndex)
{
    const Case &c = Cases[caseIndex];
    const ModelInfo panel = modelCatalog.value(QStringLiteral("LS027B7DH01"));
    QImage picture = photo(640, 427, QImage::Format_RGB32, 7);
    if (c.format != QImage::Format_Invalid && c.format != QImage::Format_RGB32)
        picture = picture.convertToFormat(c.format);

    QElapsedTimer timer;
    timer.start();
    const bool direct = c.format == QImage::Format_Invalid ? SamplingCheck::samplesDirectly()
                                                          : SamplingCheck::samplesDirectly(c.format);
    const double check = milliseconds(timer);
    timer.restart();
    QByteArray stream = ImageEncoder::encode(picture, panel);
    const double first = milliseconds(timer);
    timer.restart();
    stream = ImageEncoder::encode(picture, panel);
    const double next = milliseconds(timer);
    std::printf("%f %f %f %d\n", check, first, next, direct ? 1 : 0);
    return stream.isEmpty() ? 1 : 0;
}

struct Spread
{
    double median, low, high;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

QString shown(const Spread &s)
{
    return QStringLiteral("%1 (%2-%3)").arg(s.median, 0, 'f', 2).arg(s.low, 0, 'f', 2).arg(s.high, 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2).toInt());
    const int runs = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 21;

    std::printf("Each case in %d new processes; milliseconds, median (range)\n", runs);
    std::printf("%-40s %-22s %-22s %-22s %s\n", "format", "check", "first picture", "next picture", "check target");
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        std::vector<double> checks, firsts, nexts;
        bool direct = true;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(i)});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s: the child process failed\n", Cases[i].name);
                return 1;
            }
            const QStringList values = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
            if (values.size() != 4) {
                std::fprintf(stderr, "%s: unexpected output from the child process\n", Cases[i].name);
                return 1;
            }
            checks.push_back(values.at(0).toDouble());
            firsts.push_back(values.at(1).toDouble());
            nexts.push_back(values.at(2).toDouble());
            direct = direct && values.at(3).trimmed() == QLatin1String("1");
        }
        const Spread check = spread(checks);
        const bool alone = Cases[i].format != QImage::Format_Invalid;
        std::printf("%-40s %-22s %-22s %-22s %s\n", Cases[i].name, qPrintable(shown(check)),
                    qPrintable(shown(spread(firsts))), qPrintable(shown(spread(nexts))),
                    !direct ? "Qt's calls taken"
                            : !alone ? "-" : (check.median <= TargetMs ? "met" : "MISSED"));
    }
    return 0;
}
