// The encodings beyond the window's: every dithering method against a plain
// reference, the default options against the window's stream, and what each
// tone, turn and fit option changes.

#include "encodeoptions.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelencoder.h"
#include "referencedithering.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

#include <functional>

namespace {

using Dither = EncodeOptions::Dither;

// The name must be one the catalogue holds; the odd-width panels of methodsMatchReference_data()
// are not in it and are built there by hand.
ModelInfo panel(const QString &name)
{
    return modelCatalog.value(name);
}

// Smooth gradients with noise on top: every method has errors to pass on.
QImage photo(int width, int height, quint32 seed = 1)
{
    // The seed fixes the noise, so a row gets the same picture on every run, and pictures with
    // different seeds differ. One draw of 0 to 47 per pixel goes into all three channels, doubled
    // in blue. The remainder keeps samples in range by wrapping, not clamping: at x = 399 of 400,
    // red is 229 plus noise, and noise of 47 gives 276, which becomes 20. Those jumps add hard
    // edges near the bright side.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(48));
            image.setPixel(x, y, qRgb((x * 230 / width + noise) % 256, (y * 230 / height + noise) % 256,
                                      ((x + y) * 200 / (width + height) + 2 * noise) % 256));
        }
    }
    return image;
}

// Grey levels from `low` to `high`, steps of `step`, as a smooth picture with
// a pattern: grey pictures have the same samples on every panel.
QImage greys(int width, int height, int low, int high, int step = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Both ends count as levels: 0 to 254 in steps of 2 gives 128 of them, the last being 127 x 2
    // = 254. The remainder below therefore never takes a sample past `high`.
    const int levels = (high - low) / step + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = low + ((x * 7 + y * 3 + (x * y) % 11) % levels) * step;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// Each sample through a function.
template <typename F>
QImage mapped(const QImage &image, F f)
{
    // Works on a copy: scanLine() detaches it, so the caller's picture stays as it was. The
    // function has to return 0 to 255, because qRgb() keeps only the low eight bits: 260 would
    // become 4, not 255. Rows whose option clamps must clamp in their own function as well.
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgb(f(qRed(line[x])), f(qGreen(line[x])), f(qBlue(line[x])));
    }
    return result;
}

QImage uniform(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

// The picture at the top left of a black canvas of the given size.
QImage onBlack(const QImage &picture, int width, int height)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    // The painter is a temporary that ends with this statement, so nothing is still painting on
    // the canvas when it is returned.
    QPainter(&canvas).drawImage(0, 0, picture);
    return canvas;
}

QImage turned(const QImage &image, int degrees)
{
    // Positive angles turn clockwise, since y grows downward. At the right angles used here the
    // fast transformation only moves pixels and blends none, so the result can be compared bit for
    // bit.
    return image.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
}

EncodeOptions with(Dither dither)
{
    // Everything but the method keeps its default, so a row that sets one more option differs from
    // this in that option alone.
    EncodeOptions options;
    options.dither = dither;
    return options;
}

// The fraction of lit pixels in a monochrome stream.
double litFraction(const QByteArray &stream)
{
    // A set bit is a lit pixel, and every bit counts, padding at the end of a line too. The caller
    // uses a panel 400 pixels wide, 50 full bytes a line, so there is no padding to skew the
    // result. An empty stream would give 0 / 0, not a number, and fail both of the caller's
    // comparisons.
    qint64 lit = 0;
    for (char byte : stream)
        lit += qPopulationCount(quint8(byte));
    return double(lit) / (stream.size() * 8.0);
}

} // namespace

// Test columns carry these types inside a QVariant, which needs them declared before the first
// addColumn() or QFETCH. The macro specialises a Qt template and so has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(EncodeOptions)
Q_DECLARE_METATYPE(ModelInfo)

class TestDithering : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each slot once for every row that the slot of the same name with _data has
    // added. Column names and types there must match the QFETCH lines of the test.
    void methodsMatchReference_data();
    void methodsMatchReference();
    void defaultOptionsGiveWindowStream_data();
    void defaultOptionsGiveWindowStream();
    void optionsChangeWhatTheyShould_data();
    void optionsChangeWhatTheyShould();
    void toneCurve_data();
    void toneCurve();
    void serpentineStartsOnSecondRow_data();
    void serpentineStartsOnSecondRow();
    void linearLightKeepsMidTones_data();
    void linearLightKeepsMidTones();
    void names();
};

// Each method gets three rows per picture: plain, serpentine and linear. The last two are not
// combined here. The method travels as an int because Dither is not declared as a metatype in this
// test.
void TestDithering::methodsMatchReference_data()
{
    QTest::addColumn<ModelInfo>("panel");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("serpentine");
    QTest::addColumn<bool>("linear");

    // Monochrome, colour, and a panel mounted upside down (a landscape picture
    // is turned three quarters there); the portrait picture turns a quarter.
    // No panel of the catalogue has a width that is not a multiple of 16.
    ModelInfo oddMono{101, 37, false, false, 0};
    // Both widths leave a last byte partly filled: 101 pixels take 13 bytes with 3 bits spare, 93
    // pixels take 12 bytes with 3 bits spare.
    ModelInfo oddColour{93, 30, true, false, 0};
    // The 101 x 37 picture has its panel's exact size, while the 100 x 30 one is wider than its 93
    // pixel panel and has to be fitted first.
    const QList<QPair<QString, QImage>> cases = {
        {QStringLiteral("LS027B7DH01"), photo(300, 200, 1)},
        {QStringLiteral("LS027B7DH01"), photo(150, 260, 2)},
        {QStringLiteral("LPM027M128B"), photo(300, 200, 3)},
        {QStringLiteral("LS013B7DH05"), photo(200, 150, 4)},
        {QStringLiteral("odd mono"), photo(101, 37, 5)},
        {QStringLiteral("odd colour"), photo(100, 30, 6)},
    };
    for (const auto &c : cases) {
        // The two made-up names pick the panels above; the others are looked up in the catalogue.
        const ModelInfo info = c.first == QLatin1String("odd mono")     ? oddMono
                               : c.first == QLatin1String("odd colour") ? oddColour
                                                                        : panel(c.first);
        for (Dither dither : EncodeOptions::allDithers()) {
            const QString name = EncodeOptions::ditherName(dither);
            // The picture size belongs in the row name: LS027B7DH01 appears twice, and only the
            // size tells its rows apart.
            const QString on = QStringLiteral("%1 %2x%3").arg(c.first).arg(c.second.width()).arg(c.second.height());
            QTest::addRow("%s, %s", qPrintable(name), qPrintable(on))
                    << info << c.second << int(dither) << false << false;
            QTest::addRow("%s serpentine, %s", qPrintable(name), qPrintable(on))
                    << info << c.second << int(dither) << true << false;
            QTest::addRow("%s linear, %s", qPrintable(name), qPrintable(on))
                    << info << c.second << int(dither) << false << true;
        }
    }
}

void TestDithering::methodsMatchReference()
{
    // The column's variable hides the panel() helper inside this function.
    QFETCH(ModelInfo, panel);
    QFETCH(QImage, picture);
    QFETCH(int, method);
    QFETCH(bool, serpentine);
    QFETCH(bool, linear);

    EncodeOptions options = with(Dither(method));
    options.serpentine = serpentine;
    options.linear = linear;
    const QByteArray expected = ReferenceDithering::encode(picture, panel, Dither(method), serpentine, linear);
    // Checks the reference before the encoder is compared with it. Lines are padded to whole
    // bytes, and colour takes three bits a pixel's worth of room: 13 x 37 = 481 bytes for the odd
    // monochrome panel, 3 x 12 x 30 = 1080 for the odd colour one.
    QCOMPARE(expected.size(), panel.isRGB ? 3 * ((panel.width + 7) / 8) * panel.height
                                          : ((panel.width + 7) / 8) * panel.height);
    QCOMPARE(ImageEncoder::encode(picture, panel, options), expected);
}

void TestDithering::defaultOptionsGiveWindowStream_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QImage>("picture");

    QImage translucent(333, 222, QImage::Format_ARGB32);
    QRandomGenerator random(9);
    // Each 32-bit draw fills the alpha byte along with the colours, so the opacity changes from
    // pixel to pixel.
    for (int y = 0; y < translucent.height(); ++y) {
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, random.generate());
    }
    for (const char *model : {"LS027B7DH01", "LPM027M128B", "LS013B7DH05", "LS032B7DD02"}) {
        QTest::addRow("%s, photo", model) << model << photo(640, 480, 5);
        QTest::addRow("%s, portrait", model) << model << photo(120, 410, 6);
        QTest::addRow("%s, translucent", model) << model << translucent;
        // A square picture, neither landscape nor portrait, of one flat value right at the cut
        // between black and white.
        QTest::addRow("%s, grey 128", model) << model << uniform(50, 50, 128);
    }
}

void TestDithering::defaultOptionsGiveWindowStream()
{
    QFETCH(QString, model);
    QFETCH(QImage, picture);

    // The general path with the window's choices is the window's stream too:
    // every option is measured against it.
    const QByteArray window = ImageEncoder::encode(picture, panel(model));
    // PanelEncoder is called directly here and through ImageEncoder with options below; both must
    // equal the call without options.
    QCOMPARE(PanelEncoder::encode(picture, panel(model), EncodeOptions()), window);
    QCOMPARE(ImageEncoder::encode(picture, panel(model), with(Dither::Atkinson)), window);
}

// Each row describes two ways to one stream: a picture with the option under test, and a picture
// already changed by hand with that option left out. Both go through the encoder, so a row
// isolates the option; whether the dithering itself is right is for methodsMatchReference() to
// tell.
void TestDithering::optionsChangeWhatTheyShould_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<EncodeOptions>("options");
    // ...give the same stream as:
    QTest::addColumn<QImage>("samePicture");
    QTest::addColumn<EncodeOptions>("sameOptions");

    const QString mono = QStringLiteral("LS027B7DH01");
    const QString colour = QStringLiteral("LPM027M128B");
    const QString upsideDown = QStringLiteral("LS013B7DH05"); // 144 x 168
    auto row = [](const char *name, const QString &model, const QImage &picture, const EncodeOptions &options,
                  const QImage &same, const EncodeOptions &sameOptions) {
        QTest::newRow(name) << model << picture << options << same << sameOptions;
    };
    auto opts = [](Dither dither, const std::function<void(EncodeOptions &)> &set) {
        EncodeOptions options = with(dither);
        set(options);
        return options;
    };

    // Invert: the samples, nothing else.
    const QImage grey = greys(400, 240, 0, 255);
    const QImage colourful = photo(400, 240, 7);
    auto inverse = [](int v) { return 255 - v; };
    row("invert, atkinson", mono, grey, opts(Dither::Atkinson, [](auto &o) { o.invert = true; }),
        mapped(grey, inverse), with(Dither::Atkinson));
    row("invert, jarvis", mono, grey, opts(Dither::Jarvis, [](auto &o) { o.invert = true; }), mapped(grey, inverse),
        with(Dither::Jarvis));
    // Serpentine stays on in both halves of the row, so that only invert differs.
    row("invert, colour, floyd-steinberg serpentine", colour, colourful,
        opts(Dither::FloydSteinberg, [](auto &o) { o.invert = o.serpentine = true; }), mapped(colourful, inverse),
        opts(Dither::FloydSteinberg, [](auto &o) { o.serpentine = true; }));

    // Brightness: N x 255 / 100 added to each sample.
    const QImage middle = greys(400, 240, 60, 200);
    // 20 x 255 / 100 = 51. The greys from 60 to 200 become 111 to 251 here and 9 to 149 in the
    // next row, so nothing is clamped and the plain sum is exact.
    row("brightness 20", mono, middle, opts(Dither::Stucki, [](auto &o) { o.brightness = 20; }),
        mapped(middle, [](int v) { return v + 51; }), with(Dither::Stucki));
    row("brightness -20, colour", colour, middle, opts(Dither::Atkinson, [](auto &o) { o.brightness = -20; }),
        mapped(middle, [](int v) { return v - 51; }), with(Dither::Atkinson));
    // Adding 255 takes every sample to white whatever it was, so a flat picture stands in for the
    // noisy one; -100 takes them all to black in the same way.
    row("brightness 100", mono, colourful, opts(Dither::Burkes, [](auto &o) { o.brightness = 100; }),
        uniform(400, 240, 255), with(Dither::Burkes));
    row("brightness -100", colour, colourful, opts(Dither::Sierra, [](auto &o) { o.brightness = -100; }),
        uniform(400, 240, 0), with(Dither::Sierra));

    // The black strip that the fit leaves beside a narrower picture is the
    // panel's, not the picture's: the tone options leave it black.
    const QImage narrower = greys(300, 240, 0, 255);
    // A 300 x 240 picture fills the height and leaves 100 columns. If the tone curve ran over the
    // fitted canvas instead of the picture, this strip would come out white.
    row("invert keeps the margin black", mono, narrower, opts(Dither::Atkinson, [](auto &o) { o.invert = true; }),
        onBlack(mapped(narrower, inverse), 400, 240), with(Dither::Atkinson));
    // 40 x 255 / 100 = 102, and the greys reach 255, so the expected picture has to clamp: 200
    // becomes 255. A margin wrongly brightened would be grey 102.
    row("brightness keeps the margin black", colour, narrower,
        opts(Dither::Jarvis, [](auto &o) { o.brightness = 40; }),
        onBlack(mapped(narrower, [](int v) { return qMin(v + 102, 255); }), 400, 240), with(Dither::Jarvis));

    // Contrast: stretched from or squeezed toward 128.
    const QImage narrow = greys(400, 240, 80, 176);
    // Contrast 50 doubles the distance from 128: 80 becomes 32 and 176 becomes 224. The narrow
    // range keeps both ends clear of the clamp.
    row("contrast 50", mono, narrow, opts(Dither::Atkinson, [](auto &o) { o.contrast = 50; }),
        mapped(narrow, [](int v) { return 2 * v - 128; }), with(Dither::Atkinson));
    // Even greys lie an even distance from 128, so halving it leaves no remainder: 0 becomes 64
    // and 254 becomes 191. Rounding of odd distances is checked in toneCurve_data().
    const QImage even = greys(400, 240, 0, 254, 2);
    row("contrast -50", mono, even, opts(Dither::FloydSteinberg, [](auto &o) { o.contrast = -50; }),
        mapped(even, [](int v) { return 128 + (v - 128) / 2; }), with(Dither::FloydSteinberg));
    // Full contrast sends samples below 128 to 0 and the rest to 255. No error is left for Jarvis
    // to spread, so the result is a plain threshold of the untouched picture.
    row("contrast 100 leaves nothing to dither", mono, grey, opts(Dither::Jarvis, [](auto &o) { o.contrast = 100; }),
        grey, with(Dither::Threshold));
    row("contrast -100 is all 128", colour, colourful, opts(Dither::Atkinson, [](auto &o) { o.contrast = -100; }),
        uniform(400, 240, 128), with(Dither::Atkinson));

    // Linear light and serpentine: only where they apply.
    const QImage blackAndWhite = mapped(grey, [](int v) { return v < 100 ? 0 : 255; });
    // The linear curve leaves 0 and 255 where they are, so a picture of only those two values
    // cannot change.
    row("linear light keeps black and white", mono, blackAndWhite,
        opts(Dither::FloydSteinberg, [](auto &o) { o.linear = true; }), blackAndWhite, with(Dither::FloydSteinberg));
    // Ordered dithering and threshold decide each pixel by itself and pass nothing on, so the
    // direction of a row has no effect.
    row("serpentine does not change ordered", mono, grey, opts(Dither::Ordered, [](auto &o) { o.serpentine = true; }),
        grey, with(Dither::Ordered));
    row("serpentine does not change threshold", colour, colourful,
        opts(Dither::Threshold, [](auto &o) { o.serpentine = true; }), colourful, with(Dither::Threshold));

    // Rotate: clockwise as seen on the kit.
    const QImage landscape = photo(300, 180, 8);
    auto rotated = [](EncodeOptions::Rotation rotation, Dither dither = Dither::Atkinson) {
        EncodeOptions options = with(dither);
        options.rotation = rotation;
        return options;
    };
    using R = EncodeOptions::Rotation;
    row("rotate 0 of a landscape picture", mono, landscape, rotated(R::None), landscape, EncodeOptions());
    // The turned picture is portrait, 180 x 300. The expected side must say None, or the automatic
    // choice would turn it a further quarter.
    row("rotate 90", mono, landscape, rotated(R::Quarter, Dither::Ordered), turned(landscape, 90),
        rotated(R::None, Dither::Ordered));
    row("rotate 180", colour, landscape, rotated(R::Half), turned(landscape, 180), rotated(R::None));
    row("rotate 270", mono, landscape, rotated(R::ThreeQuarters), turned(landscape, 270), rotated(R::None));
    const QImage portrait = photo(144, 168, 9);
    // Rotation counts from the picture as seen, not from the panel's own memory: on a panel
    // mounted upside down, 0 still gives the window's stream, which already allows for the
    // mounting.
    row("rotate 0 upside down is the window's", upsideDown, portrait, rotated(R::None), portrait, EncodeOptions());
    row("rotate 180 upside down", upsideDown, portrait, rotated(R::Half, Dither::Stucki), turned(portrait, 180),
        rotated(R::None, Dither::Stucki));
    row("rotate 90 upside down", upsideDown, landscape, rotated(R::Quarter), turned(landscape, 90),
        rotated(R::None));

    // Fit.
    auto fitted = [](EncodeOptions::Fit fit, R rotation = R::Auto) {
        EncodeOptions options;
        options.fit = fit;
        options.rotation = rotation;
        return options;
    };
    using F = EncodeOptions::Fit;
    const QImage panelSized = photo(400, 240, 10);
    row("contain", mono, landscape, fitted(F::Contain), landscape, EncodeOptions());
    // A picture of exactly 400 x 240 needs neither scaling nor cropping, so cover and stretch must
    // both agree with the default fit.
    row("cover of the panel's size", mono, panelSized, fitted(F::Cover), panelSized, EncodeOptions());
    row("stretch of the panel's size", colour, panelSized, fitted(F::Stretch), panelSized, EncodeOptions());
    const QImage wide = photo(800, 240, 11);
    // The height already matches, so the scale is 1 and the 400 surplus columns are split evenly,
    // 200 on each side.
    row("cover cuts off left and right", mono, wide, fitted(F::Cover), wide.copy(200, 0, 400, 240), EncodeOptions());
    const QImage tall = photo(400, 600, 12);
    // Here 600 - 240 = 360 rows are surplus, 180 at the top and 180 at the bottom. None holds the
    // portrait picture upright; turned a quarter, it would be cropped along its other side.
    row("cover cuts off top and bottom", colour, tall, fitted(F::Cover, R::None), tall.copy(0, 180, 400, 240),
        EncodeOptions());
    const QImage half = photo(200, 240, 13);
    QImage doubled(400, 240, QImage::Format_RGB32);
    // Twice the width means each source column appears twice: columns 0 and 1 come from 0, columns
    // 398 and 399 from 199. The row thus also requires that stretch takes whole source pixels;
    // blending neighbours would change the stream.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 400; ++x)
            doubled.setPixel(x, y, half.pixel(x / 2, y));
    }
    row("stretch", mono, half, fitted(F::Stretch, R::None), doubled, EncodeOptions());
}

void TestDithering::optionsChangeWhatTheyShould()
{
    QFETCH(QString, model);
    QFETCH(QImage, picture);
    QFETCH(EncodeOptions, options);
    QFETCH(QImage, samePicture);
    QFETCH(EncodeOptions, sameOptions);

    const QByteArray stream = ImageEncoder::encode(picture, panel(model), options);
    // Two streams that are equally short would still compare equal, so the length is checked
    // against the panel first.
    QCOMPARE(stream.size(), panel(model).bytesPerImage());
    QCOMPARE(stream, ImageEncoder::encode(samePicture, panel(model), sameOptions));
}

void TestDithering::toneCurve_data()
{
    QTest::addColumn<EncodeOptions>("options");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // Sets options on top of the defaults and gives one sample with the value the curve must hold
    // for it.
    auto row = [](const char *name, const std::function<void(EncodeOptions &)> &set, int value, int expected) {
        EncodeOptions options;
        set(options);
        QTest::newRow(name) << options << value << expected;
    };
    row("nothing", [](auto &) {}, 77, 77);
    row("invert", [](auto &o) { o.invert = true; }, 0, 255);
    // 10 x 255 / 100 is 25.5, cut to 25. The next row is cut toward zero as well, giving 75 and
    // not 74.
    row("brightness 10", [](auto &o) { o.brightness = 10; }, 100, 125);
    row("brightness -10", [](auto &o) { o.brightness = -10; }, 100, 75);
    row("brightness held at 255", [](auto &o) { o.brightness = 50; }, 200, 255);
    row("contrast 50 below 128", [](auto &o) { o.contrast = 50; }, 100, 72);
    // Contrast 99 multiplies the distance from 128 by 100, so 129, one step above, lands on 228.
    row("contrast 99", [](auto &o) { o.contrast = 99; }, 129, 228);
    // At 100 the curve is a step, and 128 itself belongs to the white side.
    row("contrast 100 at 128", [](auto &o) { o.contrast = 100; }, 128, 255);
    row("contrast 100 at 127", [](auto &o) { o.contrast = 100; }, 127, 0);
    // 101 is 27 below 128; half of that is 13.5, cut to 13, so 115. Rounding down would give 114.
    row("contrast -50 truncates toward 128", [](auto &o) { o.contrast = -50; }, 101, 115);
    row("contrast -100", [](auto &o) { o.contrast = -100; }, 3, 128);
    row("linear, half intensity", [](auto &o) { o.linear = true; }, 188, 128);
    row("linear, sRGB 128", [](auto &o) { o.linear = true; }, 128, 55);
    row("linear, white", [](auto &o) { o.linear = true; }, 255, 255);
    // The order of the steps shows in the result: with brightness before contrast, 105 would
    // become 130 and then 132, not 107.
    row("invert, then contrast, brightness and linear light", [](auto &o) {
        o.invert = o.linear = true;
        o.contrast = 50;
        o.brightness = 10;
    }, 150, 37); // 105, then 82, then 107, then linear
}

void TestDithering::toneCurve()
{
    QFETCH(EncodeOptions, options);
    QFETCH(int, value);
    QFETCH(int, expected);

    // The curve is a table indexed by the sample, so the rows must keep their values within 0 to
    // 255. The cast gives both sides of the comparison the same type.
    QCOMPARE(int(PanelEncoder::toneCurve(options)[size_t(value)]), expected);
}

void TestDithering::serpentineStartsOnSecondRow_data()
{
    QTest::addColumn<int>("method");
    // These methods pass errors to neighbouring pixels, so the direction of a row matters to them.
    for (Dither dither : {Dither::Atkinson, Dither::FloydSteinberg, Dither::Jarvis})
        QTest::newRow(qPrintable(EncodeOptions::ditherName(dither))) << int(dither);
}

void TestDithering::serpentineStartsOnSecondRow()
{
    QFETCH(int, method);

    const Dither dither = Dither(method);
    const ModelInfo mono = panel(QStringLiteral("LS027B7DH01"));
    const QImage picture = photo(400, 240, 14);
    EncodeOptions serpentine = with(dither);
    serpentine.serpentine = true;
    const QByteArray plain = ImageEncoder::encode(picture, mono, with(dither));
    const QByteArray snake = ImageEncoder::encode(picture, mono, serpentine);
    // The first row runs the same way in both modes, so its 50 bytes must be equal. The second is
    // the first to run backwards and must differ; a serpentine that began on the first row would
    // fail the first check.
    QCOMPARE(snake.left(mono.bytesPerLine()), plain.left(mono.bytesPerLine()));
    QVERIFY(snake.mid(mono.bytesPerLine(), mono.bytesPerLine())
            != plain.mid(mono.bytesPerLine(), mono.bytesPerLine()));
}

void TestDithering::linearLightKeepsMidTones_data()
{
    QTest::addColumn<int>("method");
    // Threshold would be no use here: it lights every pixel of a flat 188.
    for (Dither dither : {Dither::Atkinson, Dither::FloydSteinberg, Dither::Ordered})
        QTest::newRow(qPrintable(EncodeOptions::ditherName(dither))) << int(dither);
}

void TestDithering::linearLightKeepsMidTones()
{
    QFETCH(int, method);

    // sRGB 188 is half the light of white: in linear light about half of the
    // pixels are lit; dithered by value, about three quarters.
    const Dither dither = Dither(method);
    const ModelInfo mono = panel(QStringLiteral("LS027B7DH01"));
    const QImage halfLight = uniform(400, 240, 188);
    EncodeOptions linear = with(dither);
    linear.linear = true;
    const double inLinearLight = litFraction(ImageEncoder::encode(halfLight, mono, linear));
    const double byValue = litFraction(ImageEncoder::encode(halfLight, mono, with(dither)));
    // In linear light 188 becomes 128, or 128 / 255 = 0.502 of full light. The margin leaves room
    // for what a method loses at the edges or does not pass on. By value the share is near 188 /
    // 255 = 0.737, so 0.7 separates the two cases clearly.
    QVERIFY2(qAbs(inLinearLight - 0.5) < 0.03, qPrintable(QString::number(inLinearLight)));
    QVERIFY2(byValue > 0.7, qPrintable(QString::number(byValue)));
}

void TestDithering::names()
{
    // The comparison covers the order as well as the spelling.
    const QStringList expected = {QStringLiteral("atkinson"), QStringLiteral("floyd-steinberg"),
                                  QStringLiteral("jarvis"),   QStringLiteral("stucki"),
                                  QStringLiteral("burkes"),   QStringLiteral("sierra"),
                                  QStringLiteral("ordered"),  QStringLiteral("threshold")};
    QCOMPARE(EncodeOptions::ditherNames(), expected);
    for (Dither dither : EncodeOptions::allDithers()) {
        Dither found = Dither::Threshold;
        // The name goes in as upper case, so each one must be found whatever its case and lead
        // back to the same method.
        QVERIFY(EncodeOptions::ditherFromName(EncodeOptions::ditherName(dither).toUpper(), &found));
        QCOMPARE(found, dither);
    }
    // A name that is not found must leave the caller's variable alone. "floyd" also shows that the
    // beginning of a name is not accepted for the whole.
    Dither untouched = Dither::Jarvis;
    QVERIFY(!EncodeOptions::ditherFromName(QStringLiteral("floyd"), &untouched));
    QCOMPARE(untouched, Dither::Jarvis);
    EncodeOptions::Rotation rotation = EncodeOptions::Rotation::Auto;
    QVERIFY(EncodeOptions::rotationFromName(QStringLiteral("270"), &rotation));
    QCOMPARE(rotation, EncodeOptions::Rotation::ThreeQuarters);
    // Only known turns are accepted: a number that is not a quarter step is refused, not rounded.
    QVERIFY(!EncodeOptions::rotationFromName(QStringLiteral("45"), &rotation));
    EncodeOptions::Fit fit = EncodeOptions::Fit::Contain;
    QVERIFY(EncodeOptions::fitFromName(QStringLiteral("Cover"), &fit));
    QCOMPARE(fit, EncodeOptions::Fit::Cover);
    QVERIFY(!EncodeOptions::fitFromName(QStringLiteral("fill"), &fit));
}

// Runs without a GUI application object, which is enough because the pictures are QImages and are
// painted on in memory, so the test needs no display.
QTEST_GUILESS_MAIN(TestDithering)

#include "tst_dithering.moc"
