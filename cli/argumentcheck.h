#ifndef ARGUMENTCHECK_H
#define ARGUMENTCHECK_H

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
bool slotInRange(const QString &text, int slot, int slots, const QString &model, QString *error);
bool slideCountInRange(const QString &text, int count, int slots, const QString &model,
                       QString *error);

// A slide delay in seconds, 0.02 to 5.10, as ticks of 20 ms.
bool delay(const QString &text, int *ticks, QString *error);

// An LED current in milliamperes, 1.0 to 25.0.
bool current(const QString &text, double *milliamps, QString *error);

// A colour name of the catalogue in any letter case, or its code 0 to 7; gives
// the catalogue's name.
bool color(const QString &text, QString *name, QString *error);

// A panel model of the catalogue, in any letter case; gives the catalogue's name.
bool model(const QString &text, QString *name, QString *error);

} // namespace ArgumentCheck

#endif // ARGUMENTCHECK_H
