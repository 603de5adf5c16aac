/*
 * Encodes pictures for the panels of modelCatalog and checks the resulting byte streams, either
 * against ReferenceEncoder or against bytes worked out by hand. The helpers build pictures from
 * fixed seeds, and firstDifference turns two streams into an empty string or a text naming the
 * first differing byte, which the tests use as their failure message. Data slots fill the rows and
 * the slot of the same name fetches them. The outcome of the sampling check and the installed
 * message handler outlive a single call, so a test that changes either has to put it back before
 * the next test runs.
 */
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelstream.h"
#include "referenceencoder.h"
#include "samplingcheck.h"
#include "storedpicture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRect>
#include <QSet>
#include <QVector>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

// QtTest keeps row values in variants, so a type used with addColumn and QFETCH has to be known to
// the meta-type system.
Q_DECLARE_METATYPE(PanelStream::View)
Q_DECLARE_METATYPE(QImageIOHandler::Transformations)

namespace {

ModelInfo panel(const char *name)
{
    // An unknown name gives a default-constructed ModelInfo instead of an error, so a mistyped
    // model shows up later, as odd sizes or lengths.
    return modelCatalog.value(QString::fromLatin1(name));
}

// The random test casts a number from 0 to 2 to this type, so a new enumerator also needs the
// bound of that draw raised.
enum class Content { Gradient, Noise, Translucent };

// Colour and alpha are drawn independently and not premultiplied, so a pixel of alpha 0 still
// carries a colour that an encoder may keep or lose.
QRgb translucentPixel(QRandomGenerator &random)
{
    // Mostly the alphas where premultiplication loses colour, some in between.
    static const int alphas[] = {0, 0, 1, 1, 2, 3, 7, 64, 128, 254, 255};
    // Picks 0 to 10 index the eleven alphas of the table, and 11 to 15 draw any alpha from 0 to
    // 255. Eleven pixels in sixteen therefore come from the table on average. The 11 tested in the
    // next line has to follow the length of the table.
    const int pick = random.bounded(16);
    const int alpha = pick < 11 ? alphas[pick] : random.bounded(256);
    return qRgba(random.bounded(256), random.bounded(256), random.bounded(256), alpha);
}

// An ARGB32 picture; `format` converts it, except for the indexed formats,
// which get their own colour tables.
QImage picture(int width, int height, QImage::Format format, Content content, quint32 seed = 1)
{
    // A generator of its own makes the picture depend on the arguments alone, so a failing row can
    // be reproduced. Gradient ignores the seed for direct-colour formats; for the indexed ones the
    // seed still chooses the colour table.
    QRandomGenerator random(seed);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB) {
        QImage image(width, height, format);
        // Indexed8 gets 1 to 256 colours, so short tables occur too; the two mono formats have one
        // bit for each pixel and get exactly two.
        const int colors = format == QImage::Format_Indexed8 ? 1 + random.bounded(256) : 2;
        QVector<QRgb> table;
        for (int i = 0; i < colors; ++i)
            table << (content == Content::Translucent ? translucentPixel(random)
                                                      : (random.generate() | 0xff000000u));
        // The table has to be in place before the pixels are written, because setPixel refuses an
        // Indexed8 index that lies beyond the table.
        image.setColorTable(table);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Both ways keep the index below the table length. Gradient gives diagonal
                // stripes: with 5 colours, pixel (4, 3) gets index 7 % 5 = 2. With two colours it
                // becomes a chequerboard.
                const uint index = content == Content::Gradient ? uint((x + y) % colors)
                                                                : uint(random.bounded(colors));
                image.setPixel(x, y, index);
            }
        }
        return image;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (content) {
            case Content::Gradient:
                // Red runs from 0 to 255 across and green from 0 to 255 down: at width 400, x =
                // 200 gives 200 * 255 / 399 = 127 and x = 399 gives 255. The divisor of at least 1
                // covers pictures one pixel wide or high, where the quotient is 0. Blue wraps at
                // 256.
                line[x] = qRgb(x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
                               (x + 2 * y) & 0xff);
                break;
            case Content::Noise:
                // Setting the top byte makes the noise opaque, so that rows of this content test
                // sampling and dithering without any effect of alpha.
                line[x] = random.generate() | 0xff000000u;
                break;
            case Content::Translucent:
                line[x] = translucentPixel(random);
                break;
            }
        }
    }
    // Whatever the conversion loses is lost before either encoder sees the picture, so both still
    // work from the same pixels.
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// With the panel's own width and height this gives a picture that needs no scaling, so a pixel's
// place in the stream can be worked out directly.
QImage filled(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The first difference between two streams of one panel, as "line l, byte b".
QString firstDifference(const QByteArray &actual, const QByteArray &expected, const ModelInfo &info)
{
    // The lengths are compared first because the loop below uses one index for both streams.
    if (actual.size() != expected.size())
        return QStringLiteral("length %1, expected %2").arg(actual.size()).arg(expected.size());
    // A colour panel takes three bits a pixel, so eight pixels fill three bytes: 400 columns make
    // 3 * 50 = 150 bytes, against 50 on a monochrome panel. A started group of eight counts as a
    // whole one. The value serves only to report the position, and info needs a width above 0
    // because it is a divisor below.
    const int lineBytes = info.isRGB ? 3 * ((info.width + 7) / 8) : (info.width + 7) / 8;
    for (int i = 0; i < actual.size(); ++i) {
        if (actual.at(i) != expected.at(i)) {
            return QStringLiteral("line %1, byte %2: 0x%3, expected 0x%4")
                .arg(i / lineBytes)
                .arg(i % lineBytes)
                .arg(uchar(actual.at(i)), 2, 16, QLatin1Char('0'))
                .arg(uchar(expected.at(i)), 2, 16, QLatin1Char('0'));
        }
    }
    // An empty text means that the streams are equal; the callers test for just that.
    return QString();
}

// Compares both encoders on every catalogue model; the text names the first
// model and byte that differ.
QString compareOnAllModels(const QImage &image)
{
    // The walk ends at the first model that differs, so later models may differ as well without
    // being named.
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const QString difference = firstDifference(ImageEncoder::encode(image, it.value()),
                                                   ReferenceEncoder::encode(image, it.value()), it.value());
        if (!difference.isEmpty())
            return it.key() + QStringLiteral(": ") + difference;
    }
    return QString();
}

// A monochrome stream in which exactly the given canvas rectangles are lit.
QByteArray monoStreamLit(const ModelInfo &info, const QVector<QRect> &lit)
{
    // Holds for widths that are a multiple of 8; with any other width the last columns would be
    // written into the next line.
    const int lineBytes = info.width / 8;
    // Zero bits are black, so pixels outside the rectangles need no further work.
    QByteArray stream(lineBytes * info.height, '\0');
    for (const QRect &rect : lit) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // The right and bottom edges of a QRect belong to it, hence the <= in both loops. The
            // lowest bit is the leftmost pixel: on lines of 50 bytes, pixel (3, 1) sets 0x08 in
            // byte 50. Bits are added with OR, so rectangles may share a byte or overlap.
            for (int x = rect.left(); x <= rect.right(); ++x)
                stream[y * lineBytes + x / 8] = char(uchar(stream.at(y * lineBytes + x / 8)) | (1 << (x % 8)));
        }
    }
    return stream;
}

// Counts the warnings written while it lives and hands every message on to
// the test's own handler, which knows the ignored ones.
class WarningCounter
{
public:
    // One counter may live at a time: a second one would store handle itself as the previous
    // handler, and handle would then call itself without end. Build it before starting threads
    // that may write messages, because s_previous receives its value only after the new handler is
    // installed.
    WarningCounter()
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    // Threads that may still write messages have to be joined before this runs, or their warnings
    // would go past the counter.
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.load(); }

private:
    // Static because Qt takes a plain function pointer, with no room for an object; that is also
    // why the two fields below are static. It may run on several threads at once.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg)
            ++s_count;
        // Passing the message on lets QtTest match it against those registered with ignoreMessage;
        // swallowing it here would leave the expected message missing and fail the test.
        s_previous(type, context, message);
    }

    // Written by the constructor alone and read by handle and the destructor.
    static QtMessageHandler s_previous;
    // Atomic because encoding threads may raise it at the same moment; a plain int could lose a
    // count and hide a second warning.
    static std::atomic<int> s_count;
};

QtMessageHandler WarningCounter::s_previous = nullptr;
std::atomic<int> WarningCounter::s_count{0};

} // namespace

// QtTest runs the private slots in the order of their declaration and takes a slot ending in _data
// as the source of rows for its namesake. The order matters to the sampling check:
// samplingMismatchTakesQtCalls forces its outcome before the comparisons run and has to restore it
// at its end.
class TestImageEncoder : public QObject
{
    Q_OBJECT

private slots:
    void samplingCheckPassesOnThisQt_data();
    void samplingCheckPassesOnThisQt();
    void samplingMismatchTakesQtCalls();
    void matchesReference_data();
    void matchesReference();
    void matchesReferenceOnRandomPictures();

    void streamLengthDependsOnlyOnPanel_data();
    void streamLengthDependsOnlyOnPanel();
    void uniformColours_data();
    void uniformColours();
    void bitAndLineOrder_data();
    void bitAndLineOrder();
    void uniformGrey128();
    void greyLevelsOfPrimaries_data();
    void greyLevelsOfPrimaries();
    void greyThreshold_data();
    void greyThreshold();
    void turnAndFit_data();
    void turnAndFit();
    void readsUprightInView_data();
    void readsUprightInView();
    void taggedPictureAsItsUprightOne_data();
    void taggedPictureAsItsUprightOne();
};

// Qt 6.8 (Debian 13's) scales pictures of these formats onto the canvas in a
// way the encoder does not imitate yet: there it takes Qt's own calls, which
// give the same streams more slowly. Known, so expected; a Qt that passes
// again makes the test fail, for this to go.
static bool samplingNotImitatedYet(QImage::Format format)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Format_Invalid is the row for all formats together. It belongs in the list because the joint
    // answer cannot be yes while one of the formats fails.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
           || format == QImage::Format_RGB16 || format == QImage::Format_Invalid;
#else
    Q_UNUSED(format);
    return false;
#endif
}

// The check at first use finds this Qt sampling as the encoder does, each
// pixel format on its own and all of them at once, and says nothing: the Qt
// the tests run against (5.15, 6.4) takes the fast path.
void TestImageEncoder::samplingCheckPassesOnThisQt_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32_Premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB16") << QImage::Format_RGB16;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("Grayscale8") << QImage::Format_Grayscale8;
    QTest::newRow("Indexed8") << QImage::Format_Indexed8;
    QTest::newRow("Mono") << QImage::Format_Mono;
    QTest::newRow("MonoLSB") << QImage::Format_MonoLSB;
    // Format_Invalid is not a picture format here but the sign for the test to ask ImageEncoder
    // about all formats at once.
    QTest::newRow("every format") << QImage::Format_Invalid;
}

void TestImageEncoder::samplingCheckPassesOnThisQt()
{
    QFETCH(QImage::Format, format);
    // Drops an outcome left by an earlier row, so that the check runs again while the counter
    // below is listening.
    ImageEncoder::resetSamplingCheck();
    WarningCounter warnings;
    // The counter has to exist by now, since the question itself sets off the check and with it a
    // possible warning.
    const bool direct = format == QImage::Format_Invalid ? ImageEncoder::samplesDirectly()
                                                         : SamplingCheck::samplesDirectly(format);
    // The expected failure applies to the next check. Abort ends the row there, so the count of
    // warnings, which a mismatch would raise, is not compared. If the check passes after all,
    // QtTest reports an unexpected pass, and that counts as a failure.
    if (samplingNotImitatedYet(format))
        QEXPECT_FAIL("", "Qt 6.8's scaling of this format is not imitated yet", Abort);
    // qVersion() names the Qt loaded at run time, whereas the list of expected failures is chosen
    // by the version compiled against.
    QVERIFY2(direct, qPrintable(QStringLiteral("Qt %1 samples these pictures differently from the encoder")
                                    .arg(QLatin1String(qVersion()))));
    QCOMPARE(warnings.count(), 0);
}

// When the check finds a difference, one warning is written however many
// pictures arrive at once, and every picture is encoded with Qt's calls.
void TestImageEncoder::samplingMismatchTakesQtCalls()
{
    // The argument makes the check come out as a mismatch, so the route through Qt's calls is
    // taken even on a Qt that would pass.
    ImageEncoder::resetSamplingCheck(true);
    // Must be registered before the first encode. The message is required, not just tolerated:
    // QtTest fails the test if it does not arrive.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^ImageEncoder: Qt .* scales or turns pictures "
                                                           "differently .*; encoding with Qt's own calls")));
    // Built before the threads start and only read by them. The six pictures differ in format and
    // include sizes above and below those of the panels.
    const QImage pictures[] = {
        picture(400, 240, QImage::Format_RGB32, Content::Noise, 21),
        picture(913, 517, QImage::Format_ARGB32, Content::Translucent, 22),
        picture(57, 31, QImage::Format_RGB16, Content::Noise, 23),
        picture(240, 303, QImage::Format_Indexed8, Content::Gradient, 24),
        picture(144, 168, QImage::Format_Mono, Content::Noise, 25),
        picture(31, 57, QImage::Format_Grayscale8, Content::Noise, 26),
    };
    const int count = int(std::size(pictures));
    // Sized in advance so that each thread writes an element of its own: no lock is needed, and
    // the vector must not grow while they run.
    std::vector<QByteArray> streams(size_t(count) * 2);
    const ModelInfo mono = panel("LS027B7DH01");
    const ModelInfo colour = panel("LPM027M128B");
    {
        // The block ends the counter's life, and so restores the handler, before the streams are
        // compared.
        WarningCounter warnings;
        std::vector<std::thread> threads;
        for (int i = 0; i < 2 * count; ++i) {
            // i is copied because the loop goes on changing it; the rest is captured by reference
            // and outlives the threads, which are joined below. The first six threads encode for
            // the monochrome panel and the last six for the colour one: i = 7 takes picture 1 in
            // colour.
            threads.emplace_back([&, i] {
                streams[size_t(i)] = ImageEncoder::encode(pictures[i % count], i < count ? mono : colour);
            });
        }
        // Joining has to come before the checks: they read what the threads wrote, and a failed
        // check returns at once, which with unjoined threads would end the whole program.
        for (std::thread &thread : threads)
            thread.join();
        // Twelve encodes started together share one warning, so the check runs, or at least
        // reports, once for all of them.
        QCOMPARE(warnings.count(), 1);
        // Asking again afterwards gives the same answer, and the repeated count shows that the
        // question does not bring a second warning.
        QVERIFY(!ImageEncoder::samplesDirectly());
        QCOMPARE(warnings.count(), 1);
    }
    for (int i = 0; i < 2 * count; ++i) {
        const ModelInfo &info = i < count ? mono : colour;
        // The reference is computed here, after the threads, in the same order of pictures and
        // panels as the streams.
        const QString difference =
                firstDifference(streams[size_t(i)], ReferenceEncoder::encode(pictures[i % count], info), info);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("picture %1: %2").arg(i).arg(difference)));
    }
    // The mismatch is still in force at this point, so the route through Qt's calls is compared on
    // the whole catalogue as well.
    QVERIFY2(compareOnAllModels(picture(799, 481, QImage::Format_ARGB32, Content::Noise, 27)).isEmpty(),
             "all models");

    // The other tests look at the encoder's own sampling.
    ImageEncoder::resetSamplingCheck();
    if (samplingNotImitatedYet(QImage::Format_Invalid))
        QEXPECT_FAIL("", "Qt 6.8's scaling of some formats is not imitated yet", Abort);
    // Asking here runs the check anew and shows that the forced mismatch is really gone before the
    // other tests start.
    QVERIFY(ImageEncoder::samplesDirectly());
}

// Production and reference agree on every panel, for pictures of every size
// class, orientation and pixel format.
void TestImageEncoder::matchesReference_data()
{
    QTest::addColumn<QImage>("image");

    struct Size { int w, h; };
    // Panel sized, smaller, much larger, portrait, landscape, square, odd.
    const Size sizes[] = {{400, 240}, {240, 400}, {128, 128}, {144, 168}, {168, 144}, {336, 536},
                          {176, 176}, {160, 68}, {240, 303}, {320, 240}, {100, 50}, {1, 1},
                          {7, 3}, {3, 7}, {2, 1}, {1, 2}, {401, 239}, {239, 401}, {3, 1000},
                          {1000, 3}, {1, 600}, {600, 1}, {300, 300}, {1600, 1200}, {1200, 1600},
                          {1024, 1024}, {799, 481}};
    for (const Size &s : sizes) {
        // Gradients show a shift of a column or a line as a gradual change, while noise makes
        // almost any wrongly chosen source pixel visible.
        QTest::addRow("gradient RGB32 %dx%d", s.w, s.h)
            << picture(s.w, s.h, QImage::Format_RGB32, Content::Gradient);
        // Weighting the width keeps a size and its turned twin from sharing a seed: 240x400 gets
        // 2080 and 400x240 gets 3040.
        QTest::addRow("noise ARGB32 %dx%d", s.w, s.h)
            << picture(s.w, s.h, QImage::Format_ARGB32, Content::Noise, quint32(s.w * 7 + s.h));
    }

    struct Case { QImage::Format format; const char *name; };
    const Case formats[] = {
        {QImage::Format_ARGB32, "ARGB32"},
        {QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied"},
        {QImage::Format_RGB32, "RGB32"},
        {QImage::Format_RGB888, "RGB888"},
        {QImage::Format_BGR888, "BGR888"},
        {QImage::Format_RGB16, "RGB16"},
        {QImage::Format_Grayscale8, "Grayscale8"},
        {QImage::Format_Indexed8, "Indexed8"},
        {QImage::Format_Mono, "Mono"},
        {QImage::Format_MonoLSB, "MonoLSB"},
        {QImage::Format_RGBA8888, "RGBA8888"},
        {QImage::Format_RGB444, "RGB444"},
        {QImage::Format_ARGB4444_Premultiplied, "ARGB4444_Premultiplied"},
        {QImage::Format_A2RGB30_Premultiplied, "A2RGB30_Premultiplied"},
        {QImage::Format_RGBA64, "RGBA64"},
        {QImage::Format_Grayscale16, "Grayscale16"},
    };
    const Size formatSizes[] = {{400, 240}, {240, 400}, {144, 168}, {57, 31}, {1, 1}, {2, 5}, {913, 517}};
    // The formats run through opaque noise and translucent pixels at seven sizes, then one
    // gradient. For formats without alpha the conversion in picture() decides what becomes of the
    // translucent pixels, the same for both encoders.
    for (const Case &c : formats) {
        for (const Size &s : formatSizes) {
            QTest::addRow("noise %s %dx%d", c.name, s.w, s.h)
                << picture(s.w, s.h, c.format, Content::Noise, quint32(s.w + s.h));
            QTest::addRow("translucent %s %dx%d", c.name, s.w, s.h)
                << picture(s.w, s.h, c.format, Content::Translucent, quint32(s.w * s.h));
        }
        QTest::addRow("gradient %s 333x222", c.name) << picture(333, 222, c.format, Content::Gradient);
    }

    // Translucent pixels whose colour survives when the picture is not scaled
    // and is lost when it is.
    QImage transparentWhite(400, 240, QImage::Format_ARGB32);
    // Full colour under alpha 0: premultiplying turns it into 0, 0, 0, which makes the difference
    // between white and black on the panel.
    transparentWhite.fill(qRgba(255, 255, 255, 0));
    QTest::newRow("transparent white ARGB32 400x240") << transparentWhite;
    // A quarter of the area, so that a panel of 400x240 has to enlarge it, in contrast to the row
    // above.
    QTest::newRow("transparent white ARGB32 200x120") << transparentWhite.copy(0, 0, 200, 120);

    QImage emptyTable(64, 40, QImage::Format_Indexed8);
    for (int y = 0; y < emptyTable.height(); ++y) {
        // Written through the raw line because setPixel would refuse these indexes: the table is
        // empty. The cast wraps at 256, so the last pixel, 63 * 5 + 39 * 3 = 432, is stored as
        // 176.
        uchar *line = emptyTable.scanLine(y);
        for (int x = 0; x < emptyTable.width(); ++x)
            line[x] = uchar(x * 5 + y * 3);
    }
    QTest::newRow("Indexed8 without colour table 64x40") << emptyTable;
    QTest::newRow("Indexed8 without colour table 400x240") << emptyTable.scaled(400, 240);
    // The indexes are drawn against the random table of picture(), which has at most 256 colours,
    // so they stay valid when the full table replaces it.
    QImage fullTable = picture(50, 70, QImage::Format_Indexed8, Content::Noise, 3);
    QVector<QRgb> table256;
    // Each index gets a colour of its own, so a mixed-up index shows: 100 becomes (100, 155, 188),
    // as 700 & 0xff is 188.
    for (int i = 0; i < 256; ++i)
        table256 << qRgb(i, 255 - i, (i * 7) & 0xff);
    fullTable.setColorTable(table256);
    QTest::newRow("Indexed8 with 256 colours 50x70") << fullTable;
    QImage oneColor = picture(30, 20, QImage::Format_Mono, Content::Noise, 4);
    // Pixels of value 1 now point past the end of the table; the row holds both encoders to the
    // same reading of them.
    oneColor.setColorTable({qRgb(200, 10, 10)});
    QTest::newRow("Mono with one colour 30x20") << oneColor;

    // Lines longer than the pixels need, and a high-density picture.
    {
        const QImage source = picture(401, 239, QImage::Format_RGB32, Content::Noise, 10);
        // The pixels take 1604 bytes but the lines lie 1640 apart, so an encoder that derived the
        // distance from the width would drift by 36 bytes a line.
        const qsizetype bytesPerLine = 401 * 4 + 36;
        // QImage does not own memory handed to it. The buffer has to outlive this function, since
        // the row keeps a copy of the image; the cleanup function frees it once the last image
        // sharing it is gone.
        auto *data = new uchar[size_t(bytesPerLine) * 239];
        for (int y = 0; y < 239; ++y)
            std::memcpy(data + y * bytesPerLine, source.constScanLine(y), 401 * 4);
        QTest::newRow("RGB32 401x239 with padded lines")
            << QImage(data, 401, 239, bytesPerLine, QImage::Format_RGB32,
                      [](void *info) { delete[] static_cast<uchar *>(info); }, data);
        // Lines of an odd number of bytes: 16-bit pixels turned by a quarter
        // (Qt's own turn misreads them), through the fast and the literal route.
        const struct { int w, h; QImage::Format format; const char *name; } odd[] = {
            {213, 449, QImage::Format_RGB16, "RGB16"}, {449, 213, QImage::Format_RGB16, "RGB16"},
            {240, 400, QImage::Format_RGB16, "RGB16"}, {213, 449, QImage::Format_RGB444, "RGB444"},
            {213, 449, QImage::Format_Grayscale16, "Grayscale16"}, {213, 449, QImage::Format_RGB888, "RGB888"},
        };
        for (const auto &o : odd) {
            const QImage packed = picture(o.w, o.h, o.format, Content::Noise, 12);
            // For RGB16 at 213 columns this is 213 * 16 / 8 = 426 bytes, and one more makes lines
            // of 427, so every other line starts at an odd offset.
            const qsizetype pixelBytes = qsizetype(o.w) * packed.depth() / 8;
            const qsizetype bytesPerLine = pixelBytes + 1;
            auto *data = new uchar[size_t(bytesPerLine) * size_t(o.h)];
            for (int y = 0; y < o.h; ++y) {
                std::memcpy(data + y * bytesPerLine, packed.constScanLine(y), size_t(pixelBytes));
                // The spare byte changes from line to line, so reading it as part of a pixel is
                // likely to alter the stream instead of passing unnoticed.
                data[y * bytesPerLine + pixelBytes] = uchar(y * 37);
            }
            QTest::addRow("%s %dx%d on lines of %d bytes", o.name, o.w, o.h, int(bytesPerLine))
                << QImage(data, o.w, o.h, bytesPerLine, o.format,
                          [](void *info) { delete[] static_cast<uchar *>(info); }, data);
        }
        // The ratio halves the logical size to 240x144 while the pixels stay 480x288, so confusing
        // the two sizes would change the fit.
        QImage dense = picture(480, 288, QImage::Format_ARGB32, Content::Translucent, 11);
        dense.setDevicePixelRatio(2);
        QTest::newRow("ARGB32 480x288 at device pixel ratio 2") << dense;
    }
    // Where rounding the blit's fixed-point step one way or the other matters
    // (93 columns onto 256 on the 400x240 panels).
    QTest::newRow("noise RGB32 93x87") << picture(93, 87, QImage::Format_RGB32, Content::Noise, 8);
    // The height decides the fit on those panels: 93 * 240 / 87 = 256.55, cut to 256 columns.
    QTest::newRow("noise RGB16 93x87") << picture(93, 87, QImage::Format_RGB16, Content::Noise, 9);
    // Downscaled more than 100 times: the texture fetch works in floating point.
    QTest::newRow("very wide ARGB32 32011x2") << picture(32011, 2, QImage::Format_ARGB32, Content::Noise, 7);
    // Beyond the raster engine's fixed-point blit.
    QTest::newRow("very wide RGB32 40000x2") << picture(40000, 2, QImage::Format_RGB32, Content::Noise, 5);
    QTest::newRow("very tall ARGB32_Premultiplied 3x33000")
        << picture(3, 33000, QImage::Format_ARGB32_Premultiplied, Content::Noise, 6);
    // Reduced 98 times to three pixels across on the square panels, where the
    // fitted width in floating point falls just short of 3: the blit of
    // premultiplied pixels starts a pixel earlier than the plain one.
    QTest::newRow("sliver RGB32 12544x294") << picture(12544, 294, QImage::Format_RGB32, Content::Noise, 10);
    // On a panel 128 pixels wide, 12544 / 98 = 128 and 294 / 98 = 3, so a slip of one pixel
    // affects a third of the picture's short side.
    QTest::newRow("sliver ARGB32_Premultiplied 12544x294")
        << picture(12544, 294, QImage::Format_ARGB32_Premultiplied, Content::Noise, 11);
}

void TestImageEncoder::matchesReference()
{
    QFETCH(QImage, image);
    // The returned text already names the model and the byte, so it serves as the failure message
    // unchanged.
    const QString difference = compareOnAllModels(image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestImageEncoder::matchesReferenceOnRandomPictures()
{
    static const QImage::Format formats[] = {
        QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB888, QImage::Format_RGB16, QImage::Format_Grayscale8,
        QImage::Format_Indexed8, QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_RGBX8888};
    const QList<QString> models = modelCatalog.keys();
    // The fixed seed replays the same draws, and a round number in a failure can be traced back to
    // its picture. Adding, removing or reordering a draw in the loop changes all the rounds after
    // it.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 400; ++round) {
        // Mostly moderate sizes, some slivers and some large ones.
        auto extent = [&random]() {
            // One draw in six gives 1 to 8, one in six 400 to 1599, and the other four 1 to 700.
            // Width and height are drawn separately, so slivers such as 5x1200 occur.
            switch (random.bounded(6)) {
            case 0: return 1 + random.bounded(8);
            case 1: return 400 + random.bounded(1200);
            default: return 1 + random.bounded(700);
            }
        };
        const int w = extent(), h = extent();
        const QImage::Format format = formats[random.bounded(int(std::size(formats)))];
        // Relies on Content having exactly the values 0, 1 and 2.
        const Content content = static_cast<Content>(random.bounded(3));
        // The picture gets one drawn number as its seed and a generator of its own, so its size
        // does not affect how far the outer sequence advances.
        const QImage image = picture(w, h, format, content, random.generate());
        const QString model = models.at(random.bounded(models.size()));
        const ModelInfo info = modelCatalog.value(model);
        const QString difference = firstDifference(ImageEncoder::encode(image, info),
                                                   ReferenceEncoder::encode(image, info), info);
        // The model and the difference go in through one arg() call, which fills both places in a
        // single pass and does not look for markers inside the inserted text.
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("round %1, %2x%3 format %4 on %5: %6")
                                                      .arg(round).arg(w).arg(h).arg(int(format))
                                                      .arg(model, difference)));
    }
}

// Every panel gets exactly its line length times its line count, whatever the
// picture; a picture that cannot be read leaves the panel black.
void TestImageEncoder::streamLengthDependsOnlyOnPanel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("lineBytes");
    // The line lengths are written out, not computed from the catalogue, so a wrong width there is
    // caught. Monochrome panels have a byte for eight columns, such as 18 for 144; colour panels
    // have three, such as 66 for 176.
    const QPair<const char *, int> lines[] = {
        {"LS012B7DH02", 30}, {"LS010B7DH04", 16}, {"LS013B7DH03", 16}, {"LS013B7DH05", 18},
        {"LS013B7DH06", 48}, {"LS027B7DH01", 50}, {"LS032B7DD02", 42}, {"LS044Q7DH01", 40},
        {"LPM013M126A", 66}, {"LPM027M128B", 150}, {"LS011B7DH03", 20}, {"LS018B7DH02", 30}};
    for (const auto &line : lines)
        QTest::newRow(line.first) << QString::fromLatin1(line.first) << line.second;
}

void TestImageEncoder::streamLengthDependsOnlyOnPanel()
{
    QFETCH(QString, model);
    QFETCH(int, lineBytes);
    const ModelInfo info = modelCatalog.value(model);
    // Only the line length is pinned by the row; the number of lines still comes from the
    // catalogue.
    const int length = lineBytes * info.height;

    // A null picture has no size to fit, yet the result has to be a full stream and not an empty
    // one. Zero bytes are black on both kinds of panel.
    const QByteArray nothing = ImageEncoder::encode(QImage(), info);
    QCOMPARE(nothing, QByteArray(length, '\0'));
    // One picture far smaller and one far larger than the panels, so both enlarging and reducing
    // have to end at the same length.
    QCOMPARE(ImageEncoder::encode(picture(7, 3, QImage::Format_RGB32, Content::Noise), info).size(), length);
    QCOMPARE(ImageEncoder::encode(picture(1500, 900, QImage::Format_RGB32, Content::Noise), info).size(),
             length);
}

void TestImageEncoder::uniformColours_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QByteArray>("group");

    QTest::newRow("mono white") << "LS027B7DH01" << QColor(Qt::white) << QByteArray("\xff", 1);
    // The explicit length matters: without it the zero byte would end the string and the group
    // would be empty.
    QTest::newRow("mono black") << "LS027B7DH01" << QColor(Qt::black) << QByteArray("\x00", 1);
    // Pixels follow each other in three bits, red lowest, then green and blue. Red in eight pixels
    // sets bits 0, 3, 6, 9, 12, 15, 18 and 21 of the group, which gives 0x49, 0x92, 0x24. Green
    // and blue are the same pattern moved up by one and two bits.
    QTest::newRow("colour red") << "LPM027M128B" << QColor(Qt::red) << QByteArray("\x49\x92\x24", 3);
    QTest::newRow("colour green") << "LPM027M128B" << QColor(Qt::green) << QByteArray("\x92\x24\x49", 3);
    QTest::newRow("colour blue") << "LPM027M128B" << QColor(Qt::blue) << QByteArray("\x24\x49\x92", 3);
    // The red and green groups combined with OR: 0x49 | 0x92 = 0xdb, 0x92 | 0x24 = 0xb6, 0x24 |
    // 0x49 = 0x6d.
    QTest::newRow("colour yellow") << "LPM027M128B" << QColor(Qt::yellow) << QByteArray("\xdb\xb6\x6d", 3);
    QTest::newRow("colour white") << "LPM027M128B" << QColor(Qt::white) << QByteArray("\xff\xff\xff", 3);
    QTest::newRow("colour black") << "LPM027M128B" << QColor(Qt::black) << QByteArray("\x00\x00\x00", 3);
}

void TestImageEncoder::uniformColours()
{
    QFETCH(QString, model);
    QFETCH(QColor, color);
    QFETCH(QByteArray, group);
    const ModelInfo info = modelCatalog.value(model);
    const QByteArray stream = ImageEncoder::encode(filled(info.width, info.height, color), info);
    // Works because a stream is a whole number of groups: on the monochrome panel 12000 groups of
    // one byte, on the colour panel 12000 groups of three.
    QCOMPARE(stream, group.repeated(info.bytesPerImage() / group.size()));
}

// One lit pixel on black: a pure colour carries no error, so nothing else lights up.
void TestImageEncoder::bitAndLineOrder_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    const QString mono = QStringLiteral("LS027B7DH01");
    const QString colour = QStringLiteral("LPM027M128B");
    QTest::newRow("mono x=0") << mono << QPoint(0, 0) << QColor(Qt::white) << 0 << QByteArray("\x01", 1);
    QTest::newRow("mono x=7") << mono << QPoint(7, 0) << QColor(Qt::white) << 0 << QByteArray("\x80", 1);
    QTest::newRow("mono x=8") << mono << QPoint(8, 0) << QColor(Qt::white) << 1 << QByteArray("\x01", 1);
    QTest::newRow("mono second line") << mono << QPoint(3, 1) << QColor(Qt::white) << 50 << QByteArray("\x08", 1);
    QTest::newRow("mono last pixel") << mono << QPoint(399, 239) << QColor(Qt::white) << 11999
                                     << QByteArray("\x80", 1);
    QTest::newRow("red at x0") << colour << QPoint(0, 0) << QColor(Qt::red) << 0 << QByteArray("\x01\x00\x00", 3);
    // Bit 7 * 3 + 2 = 23 of the group, the top bit of its third byte. The offset column gives the
    // start of the group, not the byte that is set.
    QTest::newRow("blue at x0+7") << colour << QPoint(7, 0) << QColor(Qt::blue) << 0
                                  << QByteArray("\x00\x00\x80", 3);
    QTest::newRow("green at x0+2") << colour << QPoint(2, 0) << QColor(Qt::green) << 0
                                   << QByteArray("\x80\x00\x00", 3);
    // Column 13 is pixel 5 of the second group, which starts at byte 3. Its red is bit 15, the top
    // bit of the middle byte.
    QTest::newRow("red at x0+5, second group") << colour << QPoint(13, 0) << QColor(Qt::red) << 3
                                               << QByteArray("\x00\x80\x00", 3);
    // White sets all three bits of pixel 3, bits 9 to 11, and these are 0x02, 0x04 and 0x08 of the
    // middle byte, together 0x0e.
    QTest::newRow("white at x0+3, second line") << colour << QPoint(3, 1) << QColor(Qt::white) << 150
                                                << QByteArray("\x00\x0e\x00", 3);
}

void TestImageEncoder::bitAndLineOrder()
{
    QFETCH(QString, model);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, color);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    const ModelInfo info = modelCatalog.value(model);
    QImage image = filled(info.width, info.height, Qt::black);
    image.setPixelColor(pixel, color);

    QByteArray expected(info.bytesPerImage(), '\0');
    // Replaces as many bytes as it inserts, so the expected stream keeps its length.
    expected.replace(offset, bytes.size(), bytes);
    const QByteArray stream = ImageEncoder::encode(image, info);
    QVERIFY2(stream == expected, qPrintable(firstDifference(stream, expected, info)));
}

// Grey 128 is lit and passes on -127/8 = -15 to each neighbour, which sets
// the pattern of the first lines.
void TestImageEncoder::uniformGrey128()
{
    const ModelInfo info = panel("LS027B7DH01");
    const QByteArray stream = ImageEncoder::encode(filled(400, 240, QColor(128, 128, 128)), info);
    // 0x99 lights pixels 0, 3, 4 and 7 of each eight. The second line opens with the opposite,
    // 0x66, because the error from the first line reaches it.
    QCOMPARE(stream.left(50), QByteArray(50, '\x99'));
    QCOMPARE(stream.mid(50, 2), QByteArray("\x66\x66"));
}

// A uniform primary diffuses exactly like the uniform grey level that it
// weighs, (30 red + 59 green + 11 blue) / 100.
void TestImageEncoder::greyLevelsOfPrimaries_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("grey");
    // The weights sum to 100, so a grey level maps to itself, while 255 * 30 / 100 = 76.5 is cut
    // to 76. Green gives 150.45, cut to 150, and blue 28.05, cut to 28.
    QTest::newRow("red") << QColor(255, 0, 0) << 76;
    QTest::newRow("green") << QColor(0, 255, 0) << 150;
    QTest::newRow("blue") << QColor(0, 0, 255) << 28;
}

void TestImageEncoder::greyLevelsOfPrimaries()
{
    QFETCH(QColor, color);
    QFETCH(int, grey);
    const ModelInfo info = panel("LS027B7DH01");
    QCOMPARE(ImageEncoder::encode(filled(400, 240, color), info),
             ImageEncoder::encode(filled(400, 240, QColor(grey, grey, grey)), info));
}

// A lone pixel on black is lit exactly when its grey level reaches 128, which
// pins the weights and the truncation of the grey conversion.
void TestImageEncoder::greyThreshold_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("lit");
    QTest::newRow("red 255 green 88: 128.42") << QColor(255, 88, 0) << true;
    // 30 * 255 + 59 * 87 = 12783. Rounding would make this 128 and light the pixel; cutting to 127
    // keeps it dark. The row with green 216 and blue 1 tests the same at 127.55.
    QTest::newRow("red 255 green 87: 127.83") << QColor(255, 87, 0) << false;
    QTest::newRow("green 217: 128.03") << QColor(0, 217, 0) << true;
    QTest::newRow("green 216 blue 1: 127.55") << QColor(0, 216, 1) << false;
    QTest::newRow("10, 165, 255: 128.40") << QColor(10, 165, 255) << true;
    QTest::newRow("10, 164, 255: 127.81") << QColor(10, 164, 255) << false;
    QTest::newRow("pure green: 150") << QColor(0, 255, 0) << true;
    QTest::newRow("pure red: 76") << QColor(255, 0, 0) << false;
}

void TestImageEncoder::greyThreshold()
{
    QFETCH(QColor, color);
    QFETCH(bool, lit);
    const ModelInfo info = panel("LS027B7DH01");
    QImage image = filled(400, 240, Qt::black);
    // The other pixels are black and have no error to pass on, so the lit state of this one
    // depends on its own grey level alone.
    image.setPixelColor(0, 0, color);
    const QByteArray stream = ImageEncoder::encode(image, info);
    // The corner pixel is the lowest bit of the first byte. The other bits are left out of the
    // comparison.
    QCOMPARE(bool(stream.at(0) & 0x01), lit);
}

// White marks on black pictures (white and black carry no error), and where
// they land on the panel.
void TestImageEncoder::turnAndFit_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QVector<QRect>>("lit");

    auto marked = [](int w, int h, const QVector<QRect> &marks) {
        QImage image = filled(w, h, Qt::black);
        QPainter painter(&image);
        for (const QRect &mark : marks)
            painter.fillRect(mark, Qt::white);
        return image;
    };
    // A rectangle of one pixel, whose right and bottom edges equal its left and top ones.
    auto dot = [](int x, int y) { return QRect(x, y, 1, 1); };

    // A clockwise quarter turn of a picture 400 high takes (x, y) to (399 - y, x): (239, 0) goes
    // to (399, 239) and (0, 399) to (0, 0). Three corners tell a turn from a mirror image.
    QTest::newRow("portrait on landscape: quarter turn clockwise")
        << "LS027B7DH01" << marked(240, 400, {dot(0, 0), dot(239, 0), dot(0, 399)})
        << QVector<QRect>{dot(399, 0), dot(399, 239), dot(0, 0)};
    QTest::newRow("landscape on portrait: quarter turn clockwise")
        << "LS032B7DD02" << marked(536, 336, {dot(0, 0), dot(535, 335)})
        << QVector<QRect>{dot(335, 0), dot(0, 535)};
    // 300 is reduced to 240, the panel's height, so the marked 150 become 120. The clockwise turn
    // moves the top left quarter to the top right of the 240 columns, which start at 120.
    QTest::newRow("square counts as portrait: turned, 240x240 at the left")
        << "LS027B7DH01" << marked(300, 300, {QRect(0, 0, 150, 150)})
        << QVector<QRect>{QRect(120, 0, 120, 120)};
    QTest::newRow("square white: columns 240 to 399 black")
        << "LS027B7DH01" << marked(300, 300, {QRect(0, 0, 300, 300)})
        << QVector<QRect>{QRect(0, 0, 240, 240)};
    // The smaller of 400 / 100 = 4 and 240 / 50 = 4.8 decides, so the picture becomes 400x200 and
    // stays at the top.
    QTest::newRow("small landscape enlarged: lines 200 to 239 black")
        << "LS027B7DH01" << marked(100, 50, {QRect(0, 0, 100, 50)})
        << QVector<QRect>{QRect(0, 0, 400, 200)};
    // A half turn takes (x, y) to (143 - x, 167 - y).
    QTest::newRow("panel turned by 180: half turn")
        << "LS013B7DH05" << marked(144, 168, {dot(0, 0), dot(143, 0)})
        << QVector<QRect>{dot(143, 167), dot(0, 167)};
    // The quarter turn for a landscape picture and the panel's own half turn add up: (x, y) goes
    // to (y, 167 - x), so (0, 143) lands on (143, 167).
    QTest::newRow("panel turned by 180, landscape: three quarter turns clockwise")
        << "LS013B7DH05" << marked(168, 144, {dot(0, 0), dot(167, 0), dot(0, 143)})
        << QVector<QRect>{dot(0, 167), dot(0, 0), dot(143, 167)};
}

void TestImageEncoder::turnAndFit()
{
    QFETCH(QString, model);
    QFETCH(QImage, image);
    QFETCH(QVector<QRect>, lit);
    const ModelInfo info = modelCatalog.value(model);
    const QByteArray expected = monoStreamLit(info, lit);
    const QByteArray stream = ImageEncoder::encode(image, info);
    QVERIFY2(stream == expected, qPrintable(firstDifference(stream, expected, info)));
}

void TestImageEncoder::readsUprightInView_data()
{
    QTest::addColumn<QString>("model");
    // The sizes are those of the panel as seen in the named view, so nothing is scaled and the
    // pixels can be compared one to one.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PanelStream::View>("view");

    using View = PanelStream::View;
    QTest::newRow("portrait on landscape, held upright") << "LS027B7DH01" << QSize(240, 400) << View::Portrait;
    QTest::newRow("colour portrait on landscape, held upright")
        << "LPM027M128B" << QSize(240, 400) << View::Portrait;
    QTest::newRow("landscape on landscape, own view") << "LS027B7DH01" << QSize(400, 240) << View::Landscape;
    QTest::newRow("landscape on portrait, held on its side")
        << "LS032B7DD02" << QSize(536, 336) << View::Landscape;
    QTest::newRow("panel turned by 180, own view") << "LS013B7DH05" << QSize(144, 168) << View::Portrait;
    QTest::newRow("panel turned by 180, held on its side")
        << "LS013B7DH05" << QSize(168, 144) << View::Landscape;
}

// A picture that fills the panel in the view's orientation comes back pixel
// for pixel from what the panel shows, seen in that view.
void TestImageEncoder::readsUprightInView()
{
    QFETCH(QString, model);
    QFETCH(QSize, size);
    QFETCH(PanelStream::View, view);
    const ModelInfo info = modelCatalog.value(model);

    // Black and white (and on colour panels primaries) in blocks, with a mark
    // near one corner only, so that a turn or a mirror shows.
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Blocks are 16 wide and 10 high, and each row of blocks is shifted by three codes.
            // Pixel (20, 10) has code 1 + 3 = 4: blue on a colour panel, and black on a monochrome
            // one, as 4 % 2 is 0.
            const int code = (x / 16 + 3 * (y / 10)) % (info.isRGB ? 8 : 2);
            // Code 1 on a monochrome panel becomes 7, so all three channels are on and the pixel
            // is white. Channels at 0 or 255 leave no error, and the dithering gives the picture
            // back unchanged.
            const int bits = info.isRGB ? code : code * 7;
            image.setPixel(x, y, qRgb(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0));
        }
    }
    // Has to follow the loop, which paints this block black; being off the centre and the
    // diagonals, the mark ends up elsewhere under a turn or a mirror.
    image.setPixel(2, 1, qRgb(255, 255, 255));

    const QImage shown = PanelStream::asSeen(PanelStream::decode(ImageEncoder::encode(image, info), info), info);
    // QImage treats pictures of different formats as unequal, hence the conversion to the format
    // of the source.
    QCOMPARE(PanelStream::inView(shown, info, view).convertToFormat(QImage::Format_RGB888), image);
    // The panel's own view must change nothing, which ties ownView and inView together.
    QCOMPARE(PanelStream::inView(shown, info, PanelStream::ownView(info)), shown);
}

// A picture as stored with its orientation tag gives, on every panel and
// with every turn, fit and tone, the stream of the same picture turned
// upright first: the tag's turn joins the encoder's.
void TestImageEncoder::taggedPictureAsItsUprightOne_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImageIOHandler::Transformations>("orientation");

    // The eight values are all the combinations of mirror, flip and quarter turn, so no tag is
    // left out.
    const struct
    {
        const char *name;
        QImageIOHandler::Transformations orientation;
    } orientations[] = {
        {"none", QImageIOHandler::TransformationNone},
        {"mirror", QImageIOHandler::TransformationMirror},
        {"flip", QImageIOHandler::TransformationFlip},
        {"half turn", QImageIOHandler::TransformationRotate180},
        {"quarter turn", QImageIOHandler::TransformationRotate90},
        {"mirror and quarter turn", QImageIOHandler::TransformationMirrorAndRotate90},
        {"flip and quarter turn", QImageIOHandler::TransformationFlipAndRotate90},
        {"three quarter turns", QImageIOHandler::TransformationRotate270},
    };

    // The formats each take their own way through the sampling: reduced,
    // enlarged, landscape, portrait and square; RGBA64 takes Qt's calls. A
    // picture over lines of the caller's, longer than Qt's, takes them too
    // once it is tagged: Qt's own turn misreads 16-bit pixels on lines of an
    // odd number of bytes.
    auto onLongerLines = [](const QImage &source, qsizetype extraBytes) {
        // Holds when the pixels of a line fill whole bytes, as in the two formats used below: 213
        // pixels of RGB16 take 426 bytes, and one extra byte makes 427.
        const qsizetype pixelBytes = qsizetype(source.width()) * source.depth() / 8;
        const qsizetype bytesPerLine = pixelBytes + extraBytes;
        auto *data = new uchar[size_t(bytesPerLine) * size_t(source.height())];
        for (int y = 0; y < source.height(); ++y) {
            std::memcpy(data + y * bytesPerLine, source.constScanLine(y), size_t(pixelBytes));
            // The filling differs from line to line, so a reading that strays past the pixels can
            // show in the stream.
            std::memset(data + y * bytesPerLine + pixelBytes, y * 37, size_t(extraBytes));
        }
        return QImage(data, source.width(), source.height(), bytesPerLine, source.format(),
                      [](void *info) { delete[] static_cast<uchar *>(info); }, data);
    };
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        {"photo RGB32 480x320", picture(480, 320, QImage::Format_RGB32, Content::Noise, 32)},
        {"portrait RGB32 233x397", picture(233, 397, QImage::Format_RGB32, Content::Gradient)},
        {"translucent ARGB32 301x199", picture(301, 199, QImage::Format_ARGB32, Content::Translucent, 33)},
        {"translucent ARGB32_Premultiplied 160x120",
         picture(160, 120, QImage::Format_ARGB32_Premultiplied, Content::Translucent, 34)},
        {"Grayscale8 97x181", picture(97, 181, QImage::Format_Grayscale8, Content::Noise, 35)},
        {"Indexed8 123x77", picture(123, 77, QImage::Format_Indexed8, Content::Noise, 36)},
        {"Mono 130x70", picture(130, 70, QImage::Format_Mono, Content::Noise, 37)},
        {"RGB16 57x31", picture(57, 31, QImage::Format_RGB16, Content::Noise, 38)},
        {"RGB888 45x45", picture(45, 45, QImage::Format_RGB888, Content::Noise, 39)},
        {"RGBA64 90x60", picture(90, 60, QImage::Format_RGBA64, Content::Translucent, 40)},
        {"RGB32 301x197 on longer lines",
         onLongerLines(picture(301, 197, QImage::Format_RGB32, Content::Noise, 31), 20)},
        {"RGB16 213x149 on lines of an odd number of bytes",
         onLongerLines(picture(213, 149, QImage::Format_RGB16, Content::Noise, 42), 1)},
        {"small RGB32 17x9", picture(17, 9, QImage::Format_RGB32, Content::Noise, 41)},
    };
    // Thirteen pictures under eight orientations make 104 rows, and each row runs over the whole
    // catalogue.
    for (const auto &p : pictures) {
        for (const auto &o : orientations)
            QTest::addRow("%s, %s", p.name, o.name) << p.image << o.orientation;
    }
}

void TestImageEncoder::taggedPictureAsItsUprightOne()
{
    QFETCH(QImage, image);
    QFETCH(QImageIOHandler::Transformations, orientation);

    QList<EncodeOptions> choices;
    // The default options have to stay first: the loop below uses entry 0 alone for panels whose
    // shape has already been seen.
    choices << EncodeOptions();
    for (auto rotation : {EncodeOptions::Rotation::None, EncodeOptions::Rotation::Quarter,
                          EncodeOptions::Rotation::Half, EncodeOptions::Rotation::ThreeQuarters}) {
        // Fresh options for each entry, so one setting differs from the defaults at a time.
        EncodeOptions options;
        options.rotation = rotation;
        choices << options;
    }
    for (auto fit : {EncodeOptions::Fit::Cover, EncodeOptions::Fit::Stretch}) {
        EncodeOptions options;
        options.fit = fit;
        choices << options;
    }
    // Several tone settings at once. Error diffusion depends on the order in which pixels are
    // visited, so the streams agree only if the tag's turn takes effect before the dithering.
    EncodeOptions toned;
    toned.dither = EncodeOptions::Dither::FloydSteinberg;
    toned.serpentine = true;
    toned.invert = true;
    toned.contrast = 30;
    toned.brightness = -10;
    choices << toned;

    const StoredPicture stored{image, orientation};
    const QImage upright = stored.upright();
    // The stored picture has to state its upright size correctly, with width and height exchanged
    // under a quarter turn, since the fit depends on it.
    QCOMPARE(stored.uprightSize(), upright.size());
    // The default options on every panel, the others on one panel of each
    // shape, colour and mounting.
    QSet<QString> shapes;
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
        const ModelInfo &info = it.value();
        // The key holds 1, -1 or 0 for wide, tall or square, then colour and mounting: a tall
        // monochrome panel turned by 180 gives "-1 0 1".
        const QString shape = QStringLiteral("%1 %2 %3")
                                      .arg(info.width > info.height ? 1 : info.width < info.height ? -1 : 0)
                                      .arg(info.isRGB)
                                      .arg(info.isRotated180);
        // Has to be asked before the insert, after which the answer would be no for every panel.
        const bool firstOfShape = !shapes.contains(shape);
        shapes.insert(shape);
        // Eight choices for the first panel of a shape and one for the others, which keeps the
        // number of encodes down.
        for (int i = 0; i < (firstOfShape ? choices.size() : 1); ++i) {
            const QByteArray expected = ImageEncoder::encode(upright, it.value(), choices.at(i));
            // The picture goes in with its tag here, while the expected stream came from the plain
            // upright image with the same options.
            const QString difference =
                    firstDifference(ImageEncoder::encode(stored, it.value(), choices.at(i)), expected, it.value());
            // Choice 0 is the default, 1 to 4 are the rotations, 5 and 6 the fits and 7 the toned
            // options.
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("%1, choice %2: %3").arg(it.key()).arg(i).arg(difference)));
        }
    }
}

// QImage and a QPainter on it need no window system, so the tests run without a display. The moc
// output is included below because a class with Q_OBJECT is defined in a source file, and it needs
// that definition above it.
QTEST_GUILESS_MAIN(TestImageEncoder)
#include "tst_imageencoder.moc"
