#ifndef PELTACTLTEST_H
#define PELTACTLTEST_H

#include "wirebytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

class SimBoard;

// What the command-line tests share beside running peltactl.

// A command as the kit receives it: escape, then the tail.
QByteArray cmd(const char *tail);

// Only ever reached when something is broken.
constexpr int ArrivalTimeoutMs = 20000;

QStringList strings(std::initializer_list<const char *> items);

// Replaces "@dir/" with the folder, so that tables can name its files.
QString inDir(QString text, const QString &dir);
QStringList inDir(QStringList texts, const QString &dir);

// The picture files of TestPictures::writeKinds() and notes.txt, a text file
// that is no picture, written into the folder; false on failure.
bool writeTestFiles(const QString &dir);

// Waits until the board has received exactly this, then a little longer
// to see that nothing follows.
bool boardReceivedOnly(SimBoard *board, const QByteArray &expected);

#endif // PELTACTLTEST_H
