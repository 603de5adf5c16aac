#include "samplingcheck.h"

#include "canvas.h"
#include "directsampling.h"
#include "modelinfo.h"
#include "qtsampling.h"

#include <QImage>
#include <QVector>

#include <atomic>
#include <iterator>
#include <mutex>

// The check at first use
// ----------------------
// The encoder's own sampling (directsampling.cpp) imitates Qt 5.15 and Qt 6
// to the pixel. Another release may scale or turn differently, so before the
// first picture of a pixel format is encoded, small probe pictures of that
// format go both ways, for every turn, on small monochrome and colour panels.
// Each format is checked on its own, the first time a picture brings it: a
// process that encodes photos of one format pays for that one only (and the
// tables that ARGB32 reads through are made only for ARGB32 pictures).
// Should any canvas differ, every picture takes Qt's own calls from then on.

namespace SamplingCheck {

namespace {

// The formats the encoder samples itself: the scaled blit (32 and 16 bits),
// the texture fetch (ARGB32 with the round trip of its tables, 24 and 8
// bits), the indexed walk (8 and 1 bits).
const QImage::Format sampledFormats[] = {
    QImage::Format_RGB32,      QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16,
    QImage::Format_ARGB32,     QImage::Format_RGB888,               QImage::Format_Grayscale8,
    QImage::Format_Indexed8,   QImage::Format_Mono,                 QImage::Format_MonoLSB};

std::atomic<quint32> formatsChecked{0}; // a bit per sampled format whose check passed
std::atomic<bool> mismatchFound{false};
std::atomic<bool> probeMismatchForced{false};
std::mutex samplingCheck;

int formatIndex(QImage::Format format)
{
    for (size_t i = 0; i < std::size(sampledFormats); ++i) {
        if (sampledFormats[i] == format)
            return int(i);
    }
    return -1;
}

// Noise in the given format; the formats with alpha get the alphas that
// premultiplying and the round trip of ARGB32 change, the indexed formats a
// table of their own.
QImage probePicture(int width, int height, QImage::Format format, quint32 seed)
{
    // xorshift: plenty for noise, and cheap.
    quint32 state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto fill = [&next](quint32 *values, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            values[i] = next();
    };
    const bool indexed = format == QImage::Format_Indexed8 || format == QImage::Format_Mono
                         || format == QImage::Format_MonoLSB;
    QImage image(width, height, indexed ? format : QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        fill(reinterpret_cast<quint32 *>(image.scanLine(y)), image.bytesPerLine() / 4);
    if (indexed) {
        // Indexes past the table are a case of their own: 8-bit pictures
        // keep to theirs.
        const int colors = format == QImage::Format_Indexed8 ? 77 : 2;
        QVector<QRgb> table(colors);
        fill(table.data(), colors);
        for (QRgb &color : table)
            color |= 0xff000000u;
        image.setColorTable(table);
        if (format == QImage::Format_Indexed8) {
            for (int y = 0; y < height; ++y) {
                uchar *line = image.scanLine(y);
                for (int x = 0; x < width; ++x)
                    line[x] = uchar(line[x] % colors);
            }
        }
        return image;
    }
    static const quint32 alphas[] = {0, 1, 2, 7, 128, 254, 255, 255};
    const bool translucent = format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 alpha = translucent ? alphas[line[x] >> 29] : 255u;
            line[x] = (line[x] & 0x00ffffffu) | (alpha << 24);
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// A panel of the given shape, for the probes.
ModelInfo probePanel(int width, int height, bool isRGB, bool isRotated180)
{
    ModelInfo panel;
    panel.width = width;
    panel.height = height;
    panel.isRGB = isRGB;
    panel.isRotated180 = isRotated180;
    return panel;
}

bool formatMatchesQt(QImage::Format format)
{
    // Strips two pixels thick, at the lengths where Qt's fixed-point walks
    // round one way or the other: reduced by exactly two, enlarged and
    // reduced by uneven ratios. Then two pictures with both axes scaled.
    // Between them every turn, on monochrome and colour canvases. Each canvas
    // is a little larger than the fitted picture, no more, so that the check
    // touches little fresh memory.
    struct Probe
    {
        int width, height;
        ModelInfo panel;
    };
    const Probe probes[] = {
        {256, 2, probePanel(4, 128, true, false)},    // 256 -> 128, a quarter turn
        {2, 112, probePanel(4, 168, false, true)},    // 112 -> 168, half a turn
        {16, 2, probePanel(24, 168, false, true)},    // 16 -> 168, three quarters
        {2, 13, probePanel(30, 176, true, false)},    // 13 -> 176, no turn
        {25, 2, probePanel(16, 176, true, false)},    // 25 -> 176, a quarter turn
        {320, 2, probePanel(160, 4, false, false)},   // 320 -> 160, no turn
        {2, 128, probePanel(160, 4, false, false)},   // 128 -> 160, a quarter turn
        {2, 206, probePanel(1, 1, false, false)},     // 206 -> 0.99999..., the blits' start
        {29, 17, probePanel(120, 68, false, false)},  // 29 x 17 -> 116 x 68
        {97, 181, probePanel(72, 128, true, false)},  // 97 x 181 -> 68 x 128
    };

    quint32 seed = quint32(format) * 16 + 1;
    for (const Probe &probe : probes) {
        const int planes = probe.panel.isRGB ? 3 : 1;
        Canvas direct(probe.panel.width, probe.panel.height, planes);
        Canvas throughQt(probe.panel.width, probe.panel.height, planes);
        const QImage picture = probePicture(probe.width, probe.height, format, seed++);
        const Turn turn = Turns::windowTurn(picture.size(), probe.panel);
        // Both routes paint every canvas pixel.
        if (!DirectSampling::sample(picture, SourceMap::forTurn(turn), direct))
            continue;
        if (probeMismatchForced.load())
            direct.line(0, 0)[0] ^= 1;
        QtSampling::sample(picture, turn, throughQt, EncodeOptions::Fit::Contain);
        if (!(direct == throughQt))
            return false;
    }
    return true;
}

} // namespace

bool samplesDirectly(QImage::Format format)
{
    const int index = formatIndex(format);
    if (index < 0)
        return false;
    const quint32 bit = 1u << index;
    if (mismatchFound.load(std::memory_order_acquire))
        return false;
    if (formatsChecked.load(std::memory_order_acquire) & bit)
        return true;
    std::lock_guard<std::mutex> lock(samplingCheck);
    if (mismatchFound.load(std::memory_order_relaxed))
        return false;
    if (formatsChecked.load(std::memory_order_relaxed) & bit)
        return true;
    if (!formatMatchesQt(format)) {
        qWarning("ImageEncoder: Qt %s scales or turns pictures differently from the Qt this encoder "
                 "imitates; encoding with Qt's own calls, which is slower",
                 qVersion());
        mismatchFound.store(true, std::memory_order_release);
        return false;
    }
    formatsChecked.fetch_or(bit, std::memory_order_release);
    return true;
}

bool samplesDirectly()
{
    for (QImage::Format format : sampledFormats) {
        if (!samplesDirectly(format))
            return false;
    }
    return true;
}

void reset(bool forceMismatch)
{
    std::lock_guard<std::mutex> lock(samplingCheck);
    probeMismatchForced.store(forceMismatch);
    formatsChecked.store(0, std::memory_order_release);
    mismatchFound.store(false, std::memory_order_release);
}

void sampleCanvas(const StoredPicture &picture, Turn turn, EncodeOptions::Fit fit, Canvas &canvas)
{
    const bool tagged = picture.orientation != QImageIOHandler::TransformationNone;
    if (fit == EncodeOptions::Fit::Contain && (!tagged || picture.onQtLines())
        && samplesDirectly(picture.image.format())
        && DirectSampling::sample(picture.image,
                                  SourceMap::forTurn(turn).after(SourceMap::forOrientation(picture.orientation)),
                                  canvas))
        return;
    QtSampling::sample(picture.upright(), turn, canvas, fit);
}

} // namespace SamplingCheck
