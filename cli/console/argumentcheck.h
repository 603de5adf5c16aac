#ifndef ARGUMENTCHECK_H
#define ARGUMENTCHECK_H

#include "encodeoptions.h"

#include <QString>

// Strict checks of the values given on the command line, where the window
// would clamp. Each returns false with a one-line message that names the
// value as given and the range allowed.
namespace ArgumentCheck {

// A whole number for what is named (slot, slide count); the range comes later,
// with the panel.
bool wholeNumber(const QString &what, const QString &text, int *value, QString *error);

// Slots count from 1 to the panel's slot count; a slide count runs from 1 to
// one less than that.
bool slotInRange(const QString &text, int slot, int slotCount, const QString &model, QString *error);
bool slideCountInRange(const QString &text, int count, int slotCount, const QString &model,
                       QString *error);

// A slide delay in seconds, 0.02 to 5.10, as ticks of 20 ms.
bool delay(const QString &text, int *ticks, QString *error);

// An LED current in milliamperes, 1.0 to 25.0.
bool current(const QString &text, double *milliamps, QString *error);

// A colour name of the catalogue in any letter case, or its code 0 to 7; gives
// the catalogue's name.
bool color(const QString &text, QString *name, QString *error);

// A panel model of the catalogue, by its exact name.
bool model(const QString &text, QString *name, QString *error);

// How pictures are encoded: a dithering method, a rotation (auto, 0, 90, 180,
// 270) or a fit by name, in any letter case.
bool ditherMethod(const QString &text, EncodeOptions::Dither *method, QString *error);
bool rotation(const QString &text, EncodeOptions::Rotation *rotation, QString *error);
bool fit(const QString &text, EncodeOptions::Fit *fit, QString *error);

// A brightness or contrast: a whole number from -100 to 100.
bool level(const QString &what, const QString &text, int *value, QString *error);

// Pictures a second for stream, 0.1 to 120.
constexpr double MinFramesPerSecond = 0.1;
constexpr double MaxFramesPerSecond = 120;
bool framesPerSecond(const QString &text, double *value, QString *error);

} // namespace ArgumentCheck

#endif // ARGUMENTCHECK_H
