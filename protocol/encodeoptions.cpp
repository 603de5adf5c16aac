/*
 * Translates encoder options to names and back by position: a name's index in its table is the
 * enum's value, so table and enum must keep the same order. The name lists, the look-ups and
 * allDithers() all rest on these tables.
 */
#include "encodeoptions.h"

#include <QList>

namespace {

const char *const DitherNames[] = {"atkinson", "floyd-steinberg", "jarvis", "stucki",
                                   "burkes",   "sierra",          "ordered", "threshold"};
const char *const RotationNames[] = {"auto", "0", "90", "180", "270"};
const char *const FitNames[] = {"contain", "cover", "stretch"};

// Taking the array by reference lets N follow the table's length.
template <size_t N>
QStringList namesOf(const char *const (&names)[N])
{
    QStringList list;
    for (const char *name : names)
        list << QLatin1String(name);
    return list;
}

// The index of the name, in any letter case; -1 when it is none of them.
template <size_t N>
int indexOf(const char *const (&names)[N], const QString &name)
{
    // Surrounding blanks are dropped, so " Floyd-Steinberg " gives 1.
    const QString given = name.trimmed();
    for (size_t i = 0; i < N; ++i) {
        if (given.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

bool EncodeOptions::isDefault() const
{
    // An option added later has to be tested here too, or changing it would still count as
    // default.
    return dither == Dither::Atkinson && !serpentine && !linear && !invert && brightness == 0 && contrast == 0
           && rotation == Rotation::Auto && fit == Fit::Contain;
}

QStringList EncodeOptions::ditherNames()
{
    return namesOf(DitherNames);
}

QString EncodeOptions::ditherName(Dither dither)
{
    // The index is not checked, so the value must have an entry in the table.
    return QLatin1String(DitherNames[int(dither)]);
}

bool EncodeOptions::ditherFromName(const QString &name, Dither *dither)
{
    const int index = indexOf(DitherNames, name);
    // An unknown name leaves the caller's value untouched.
    if (index >= 0)
        *dither = Dither(index);
    return index >= 0;
}

QStringList EncodeOptions::rotationNames()
{
    return namesOf(RotationNames);
}

bool EncodeOptions::rotationFromName(const QString &name, Rotation *rotation)
{
    const int index = indexOf(RotationNames, name);
    if (index >= 0)
        *rotation = Rotation(index);
    return index >= 0;
}

QStringList EncodeOptions::fitNames()
{
    return namesOf(FitNames);
}

bool EncodeOptions::fitFromName(const QString &name, Fit *fit)
{
    const int index = indexOf(FitNames, name);
    if (index >= 0)
        *fit = Fit(index);
    return index >= 0;
}

QList<EncodeOptions::Dither> EncodeOptions::allDithers()
{
    QList<Dither> all;
    for (int i = 0; i < int(std::size(DitherNames)); ++i)
        all << Dither(i);
    return all;
}
