/*
 * Maps the encoding choices to and from their text names and tells whether a set of options is the
 * default one. Each name array feeds both its list and its lookup, and the dithering array also
 * sets which methods are enumerated; a name's position stands for its enum value.
 */
#include "encodeoptions.h"

#include <QList>

namespace {

// Order must match the enums in the header, since positions are cast to enum values: "burkes" at
// index 4 is Dither::Burkes.
const char *const DitherNames[] = {"atkinson", "floyd-steinberg", "jarvis", "stucki",
                                   "burkes",   "sierra",          "ordered", "threshold"};
const char *const RotationNames[] = {"auto", "0", "90", "180", "270"};
const char *const FitNames[] = {"contain", "cover", "stretch"};

template <size_t N>
QStringList namesOf(const char *const (&names)[N])
{
    QStringList list;
    for (const char *name : names)
        list << QLatin1String(name);
    return list;
}

// Sets *value to the name's place in the list, in any letter case; false
// when it is none of them.
template<typename Enum, size_t N>
bool fromName(const char *const (&names)[N], const QString &name, Enum *value)
{
    const QString given = name.trimmed();
    for (size_t i = 0; i < N; ++i) {
        if (given.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            *value = Enum(i);
            return true;
        }
    }
    // *value is left as it was, so a caller's default survives an unknown name.
    return false;
}

} // namespace

bool EncodeOptions::isDefault() const
{
    // A new option has to be tested here too, or a changed setting would pass for the default.
    return dither == Dither::Atkinson && !serpentine && !changesTone() && rotation == Rotation::Auto
            && fit == Fit::Contain;
}

QStringList EncodeOptions::ditherNames()
{
    return namesOf(DitherNames);
}

QString EncodeOptions::ditherName(Dither dither)
{
    return QLatin1String(DitherNames[int(dither)]);
}

bool EncodeOptions::ditherFromName(const QString &name, Dither *dither)
{
    return fromName(DitherNames, name, dither);
}

QStringList EncodeOptions::rotationNames()
{
    return namesOf(RotationNames);
}

bool EncodeOptions::rotationFromName(const QString &name, Rotation *rotation)
{
    return fromName(RotationNames, name, rotation);
}

QStringList EncodeOptions::fitNames()
{
    return namesOf(FitNames);
}

bool EncodeOptions::fitFromName(const QString &name, Fit *fit)
{
    return fromName(FitNames, name, fit);
}

QList<EncodeOptions::Dither> EncodeOptions::allDithers()
{
    QList<Dither> all;
    for (int i = 0; i < int(std::size(DitherNames)); ++i)
        all << Dither(i);
    return all;
}
