/*
 * Turns the text of arguments and options into values: true with the value in the out parameter,
 * or false with a message in *error. Numbers are parsed first and then held against their range,
 * so that each failure has its own message; names are looked up, and a refusal lists or suggests
 * known ones. *error is written only on failure, but several checks write the value before they
 * refuse it, so callers may use it only after true.
 */
#include "argumentcheck.h"

#include "modelinfo.h"
#include "tavikcommands.h"

#include <QStringList>

#include <cmath>

namespace ArgumentCheck {

namespace {

bool number(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

bool wholeNumber(const QString &what, const QString &text, int *value, QString *error)
{
    // Blanks around the number are allowed. "2.5", an empty text and a number too large for int
    // all fail, and *value is then 0.
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    if (!ok)
        *error = QStringLiteral("%1 \"%2\" is not a whole number").arg(what, text);
    return ok;
}

bool slotInRange(const QString &text, int slot, int slotCount, const QString &model, QString *error)
{
    // The number decides, while the message shows the text as it was typed.
    if (slot >= 1 && slot <= slotCount)
        return true;
    *error = QStringLiteral("slot %1 is out of range (1 to %2 for %3)")
                 .arg(text)
                 .arg(slotCount)
                 .arg(model);
    return false;
}

bool slideCountInRange(const QString &text, int count, int slotCount, const QString &model,
                       QString *error)
{
    // The highest count is one less than the number of slots: for 8 slots, 1 to 7.
    if (count >= 1 && count <= slotCount - 1)
        return true;
    *error = QStringLiteral("slide count %1 is out of range (1 to %2 for %3)")
                     .arg(text)
                     .arg(slotCount - 1)
                     .arg(model);
    return false;
}

bool delay(const QString &text, int *ticks, QString *error)
{
    double seconds = 0;
    if (!number(text, &seconds)) {
        *error = QStringLiteral("delay \"%1\" is not a number of seconds").arg(text);
        return false;
    }
    // The limits are worked out from the ticks, so the range told in seconds follows when the tick
    // constants change.
    const double minimum = TavikCommands::MinDelayTicks * TavikCommands::SecondsPerTick;
    const double maximum = TavikCommands::MaxDelayTicks * TavikCommands::SecondsPerTick;
    // The seconds are tested before they are turned into ticks, so a delay just beyond an end is
    // refused and not rounded into the range. In ticks of 20 ms, 2.5 s comes to 125.
    if (seconds < minimum || seconds > maximum) {
        *error = QStringLiteral("delay %1 s is out of range (%2 to %3 s)")
                         .arg(text)
                         .arg(minimum, 0, 'f', 2)
                         .arg(maximum, 0, 'f', 2);
        return false;
    }
    *ticks = TavikCommands::delayTicks(seconds);
    return true;
}

bool current(const QString &text, double *milliamps, QString *error)
{
    if (!number(text, milliamps)) {
        *error = QStringLiteral("current \"%1\" is not a number of milliamperes (or on, off)").arg(text);
        return false;
    }
    // Both ends are allowed. By now *milliamps already holds the number, also when it is refused
    // here.
    if (*milliamps < TavikCommands::MinCurrentMilliamps || *milliamps > TavikCommands::MaxCurrentMilliamps) {
        *error = QStringLiteral("current %1 mA is out of range (%2 to %3 mA)")
                         .arg(text)
                         .arg(TavikCommands::MinCurrentMilliamps, 0, 'f', 1)
                         .arg(TavikCommands::MaxCurrentMilliamps, 0, 'f', 1);
        return false;
    }
    return true;
}

bool color(const QString &text, QString *name, QString *error)
{
    // By code, as the board numbers them.
    QStringList names;
    // The position in the list is the code, which lets a number be used as an index below.
    for (int code = 0; code < 8; ++code)
        names << colorCodes.key(code);

    const QString given = text.trimmed();
    bool isNumber = false;
    const int code = given.toInt(&isNumber);
    // Text that parses as a number is settled here as a code and is not tried as a name: "9" is
    // told to be out of range, not an unknown colour.
    if (isNumber) {
        if (code >= 0 && code < names.size()) {
            *name = names.at(code);
            return true;
        }
        *error = QStringLiteral("colour code %1 is out of range (0 to 7)").arg(text);
        return false;
    }
    for (const QString &known : names) {
        // The letter case is ignored, but the catalogue's own spelling is handed back, so later
        // lookups can be exact.
        if (known.compare(given, Qt::CaseInsensitive) == 0) {
            *name = known;
            return true;
        }
    }
    *error = QStringLiteral("unknown colour \"%1\" (%2, or a code 0 to 7)")
                     .arg(text, names.join(QStringLiteral(", ")));
    return false;
}

bool model(const QString &text, QString *name, QString *error)
{
    // Panel names are the board's own and compared exactly, as everywhere.
    const QString given = text.trimmed();
    if (modelCatalog.contains(given)) {
        *name = given;
        return true;
    }
    *error = QStringLiteral("unknown model \"%1\"").arg(text);
    // A suggestion is shown alone; the whole catalogue is listed only when there is none.
    const QString suggested = suggestedModelName(given);
    if (!suggested.isEmpty())
        *error += QStringLiteral(" (did you mean %1?)").arg(suggested);
    else
        *error += QStringLiteral(" (%1)").arg(QStringList(modelCatalog.keys()).join(QStringLiteral(", ")));
    return false;
}

// Both texts go into the message in one arg() call, so a percent sign in what was typed is not
// taken for the place of the second.
bool ditherMethod(const QString &text, EncodeOptions::Dither *method, QString *error)
{
    if (EncodeOptions::ditherFromName(text, method))
        return true;
    *error = QStringLiteral("unknown dithering method \"%1\" (%2)")
                     .arg(text, EncodeOptions::ditherNames().join(QStringLiteral(", ")));
    return false;
}

bool rotation(const QString &text, EncodeOptions::Rotation *rotation, QString *error)
{
    if (EncodeOptions::rotationFromName(text, rotation))
        return true;
    *error = QStringLiteral("unknown rotation \"%1\" (%2)")
                     .arg(text, EncodeOptions::rotationNames().join(QStringLiteral(", ")));
    return false;
}

bool fit(const QString &text, EncodeOptions::Fit *fit, QString *error)
{
    if (EncodeOptions::fitFromName(text, fit))
        return true;
    *error = QStringLiteral("unknown fit \"%1\" (%2)").arg(text, EncodeOptions::fitNames().join(QStringLiteral(", ")));
    return false;
}

bool level(const QString &what, const QString &text, int *value, QString *error)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    // The range is known without a panel, so this message can name it already, unlike that of
    // wholeNumber().
    if (!ok) {
        *error = QStringLiteral("%1 \"%2\" is not a whole number (%3 to %4)")
                         .arg(what, text)
                         .arg(EncodeOptions::MinLevel)
                         .arg(EncodeOptions::MaxLevel);
        return false;
    }
    if (*value < EncodeOptions::MinLevel || *value > EncodeOptions::MaxLevel) {
        *error = QStringLiteral("%1 %2 is out of range (%3 to %4)")
                         .arg(what, text)
                         .arg(EncodeOptions::MinLevel)
                         .arg(EncodeOptions::MaxLevel);
        return false;
    }
    return true;
}

bool framesPerSecond(const QString &text, double *value, QString *error)
{
    if (!number(text, value)) {
        *error = QStringLiteral("frame rate \"%1\" is not a number of pictures a second (%2 to %3)")
                         .arg(text)
                         .arg(MinFramesPerSecond)
                         .arg(MaxFramesPerSecond);
        return false;
    }
    // Both ends are allowed: 0.1 and 120 pass, 0 and negative rates do not.
    if (*value < MinFramesPerSecond || *value > MaxFramesPerSecond) {
        *error = QStringLiteral("frame rate %1 is out of range (%2 to %3 pictures a second)")
                         .arg(text)
                         .arg(MinFramesPerSecond)
                         .arg(MaxFramesPerSecond);
        return false;
    }
    return true;
}

} // namespace ArgumentCheck
