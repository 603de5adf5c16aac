#ifndef TAVIKCOMMANDS_H
#define TAVIKCOMMANDS_H

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The bytes of every command the controller sends to the board, and the
// splitting of the board's "key=value" answer lines. Pure functions: the
// session writes what these return, one command per write.
namespace TavikCommands {

constexpr char Esc = '\x1b';

QByteArray getVersion();
QByteArray getModel();
QByteArray getDefaultCurrent();
QByteArray getDefaultDelay();
QByteArray getSlideCount();

QByteArray turnLEDOn();
QByteArray turnLEDOff();
QByteArray clearScreen();
QByteArray resetBoard();
// Header of an image upload; the panel's pixel stream follows it.
QByteArray imageUpload();
// A whole picture's upload, as its two writes: the header, then the panel's
// pixel stream.
QByteArrayList pictureUpload(const QByteArray &panelStream);

// Currents are given in milliamperes and sent in whole microamperes.
QByteArray setLEDCurrent(double milliamps);
QByteArray setDefaultCurrent(double milliamps);
// Delay in ticks of 20 ms.
QByteArray setDefaultDelay(int ticks);
QByteArray setSlideCount(int count, int maxSlots);
QByteArray storeScreen(int slot, int maxSlots);
QByteArray recallScreen(int slot, int maxSlots);
// Empty when the name is not a known panel model / colour.
QByteArray setModel(const QString &model);
QByteArray fillScreen(const QString &color);

// What the board accepts: currents in milliamperes, the slide delay in ticks
// of 20 ms (0.02 to 5.10 s). Values outside are clamped when sent.
constexpr double MinCurrentMilliamps = 1.0;
constexpr double MaxCurrentMilliamps = 25.0;
constexpr int MinDelayTicks = 1;
constexpr int MaxDelayTicks = 255;
constexpr double SecondsPerTick = 0.02;

// The clamps and conversions applied to the numeric arguments.
int currentToMicroamps(double milliamps);
int clampDelay(int ticks);
// A slide delay in seconds as the nearest number of ticks, not clamped.
int delayTicks(double seconds);
int clampSlideCount(int count, int maxSlots);
int clampSlot(int slot, int maxSlots);

// Splits one answer line at "=". Only a line with exactly one "=" counts;
// key and value come back trimmed of white space and may be empty.
bool splitAnswerLine(const QByteArray &line, QByteArray *key, QByteArray *value);

} // namespace TavikCommands

#endif // TAVIKCOMMANDS_H
