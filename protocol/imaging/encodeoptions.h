#ifndef ENCODEOPTIONS_H
#define ENCODEOPTIONS_H

#include <QString>
#include <QStringList>

// How a picture is reduced to a panel's pixels when it need not look the way
// the window shows it. The defaults are the window's encoding, step for step.
struct EncodeOptions
{
    enum class Dither {
        Atkinson,       // the window's
        FloydSteinberg,
        Jarvis,         // Jarvis, Judice and Ninke
        Stucki,
        Burkes,
        Sierra,         // the three-row Sierra
        Ordered,        // 8 x 8 Bayer matrix
        Threshold,      // no dithering
    };

    // Clockwise as a person looking at the kit sees it; Auto is the window's
    // quarter turn when the picture and the panel differ in orientation.
    enum class Rotation { Auto, None, Quarter, Half, ThreeQuarters };

    enum class Fit {
        Contain, // the whole picture, scaled to fit, at the top left on black: the window's
        Cover,   // fills the panel; what sticks out is cut off equally on both sides
        Stretch, // fills the panel, the aspect ratio not kept
    };

    static constexpr int MinLevel = -100; // brightness and contrast
    static constexpr int MaxLevel = 100;

    Dither dither = Dither::Atkinson;
    bool serpentine = false; // error diffusion: every other row right to left, the kernel mirrored
    bool linear = false;     // dither in linear light rather than in sRGB values
    bool invert = false;
    int brightness = 0;
    int contrast = 0;
    Rotation rotation = Rotation::Auto;
    Fit fit = Fit::Contain;

    // True when the result is the window's stream.
    bool isDefault() const;
    // Whether samples go through the tone curve before dithering.
    bool changesTone() const { return invert || linear || brightness != 0 || contrast != 0; }
    // Whether the method passes errors on to neighbours (serpentine matters).
    bool diffusesError() const { return dither != Dither::Ordered && dither != Dither::Threshold; }

    // The names used on the command line and on comparison sheets, in the
    // order of the enums.
    static QStringList ditherNames();
    static QString ditherName(Dither dither);
    static bool ditherFromName(const QString &name, Dither *dither);
    static QStringList rotationNames();
    static bool rotationFromName(const QString &name, Rotation *rotation);
    static QStringList fitNames();
    static bool fitFromName(const QString &name, Fit *fit);

    // Every dithering method, in order.
    static QList<Dither> allDithers();
};

#endif // ENCODEOPTIONS_H
