/*
 * Encodes requests as ready byte strings: single control bytes for the LED, ESC plus letters for
 * the rest, with a decimal number and comma where there is an argument. Numbers pass through a
 * clamp first, so an out-of-range value goes out as a limit instead of being refused. Names are
 * looked up in the tables, and an unknown one gives an empty array. No state is kept between
 * calls.
 */
#include "tavikcommands.h"

#include "modelinfo.h"

#include <QtGlobal>

#include <cmath>

namespace TavikCommands {

namespace {

QByteArray escaped(const char *tail)
{
    // ESC is joined at run time because in a literal such as "\x1bc" the letter would be read as
    // part of the hex escape.
    return QByteArray(1, Esc) + tail;
}

// ESC, the command letters, the number in plain decimal, and the closing comma.
QByteArray withNumber(const char *command, int value)
{
    return escaped(command) + QByteArray::number(value) + ',';
}

} // namespace

QByteArray getVersion() { return escaped("?V"); }
QByteArray getModel() { return escaped("?M"); }
QByteArray getDefaultCurrent() { return escaped("?C"); }
QByteArray getDefaultDelay() { return escaped("?D"); }
QByteArray getSlideCount() { return escaped("?N"); }

QByteArray turnLEDOn() { return QByteArray(1, '\x0e'); }
QByteArray turnLEDOff() { return QByteArray(1, '\x0f'); }
QByteArray clearScreen() { return escaped("c"); }
QByteArray resetBoard() { return escaped("b"); }
QByteArray imageUpload() { return clearScreen() + escaped("D"); }

QByteArrayList pictureUpload(const QByteArray &panelStream) { return {imageUpload(), panelStream}; }

int currentToMicroamps(double milliamps)
{
    // Written so that a current that is not a number gets the lowest one too.
    if (!(milliamps >= MinCurrentMilliamps))
        return int(MinCurrentMilliamps * 1000);
    if (milliamps > MaxCurrentMilliamps)
        return int(MaxCurrentMilliamps * 1000);
    // Rounds instead of cutting off: 12.3456 mA becomes 12346.
    return int(std::lround(milliamps * 1000.0));
}

int clampDelay(int ticks)
{
    if (ticks < MinDelayTicks)
        return MinDelayTicks;
    if (ticks > MaxDelayTicks)
        return MaxDelayTicks;
    return ticks;
}

// 0.5 s gives 25 ticks; 6 s gives 300, which setDefaultDelay() then sends as 255.
int delayTicks(double seconds)
{
    return qRound(seconds / SecondsPerTick);
}

int clampSlideCount(int count, int maxSlots)
{
    if (count <= 0)
        count = 1;
    // The ceiling is one below maxSlots: with 170 slots, 170 becomes 169, while 0 has already
    // become 1.
    if (count >= maxSlots)
        count = maxSlots - 1;
    return count;
}

// Slots count from 0, so maxSlots must be at least 1 for the result to be an index.
int clampSlot(int slot, int maxSlots)
{
    if (slot < 0)
        slot = 0;
    if (slot >= maxSlots)
        slot = maxSlots - 1;
    return slot;
}

QByteArray setLEDCurrent(double milliamps)
{
    return withNumber("B", currentToMicroamps(milliamps));
}

QByteArray setDefaultCurrent(double milliamps)
{
    return withNumber("!C", currentToMicroamps(milliamps));
}

QByteArray setDefaultDelay(int ticks)
{
    return withNumber("!D", clampDelay(ticks));
}

QByteArray setSlideCount(int count, int maxSlots)
{
    return withNumber("!N", clampSlideCount(count, maxSlots));
}

QByteArray storeScreen(int slot, int maxSlots)
{
    return withNumber("W", clampSlot(slot, maxSlots));
}

QByteArray recallScreen(int slot, int maxSlots)
{
    return withNumber("L", clampSlot(slot, maxSlots));
}

QByteArray setModel(const QString &model)
{
    const auto it = modelCatalog.constFind(model);
    if (it == modelCatalog.constEnd())
        return {};
    // The code is the table's own field, not the entry's position: LS018B7DH02 sends 12.
    return withNumber("!M", it->modelCode);
}

QByteArray fillScreen(const QString &color)
{
    const auto it = colorCodes.constFind(color);
    if (it == colorCodes.constEnd())
        return {};
    return withNumber("F", *it);
}

// On false, key and value are left untouched.
bool splitAnswerLine(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const int separator = line.indexOf('=');
    if (separator < 0 || line.indexOf('=', separator + 1) >= 0)
        return false;
    *key = line.left(separator).trimmed();
    *value = line.mid(separator + 1).trimmed();
    return true;
}

} // namespace TavikCommands
