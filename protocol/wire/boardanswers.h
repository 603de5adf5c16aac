#ifndef BOARDANSWERS_H
#define BOARDANSWERS_H

#include <QByteArray>
#include <QString>

// What the values of the board's answers mean, for every program that shows
// them: the window's labels and controls, and the command line's output.
namespace BoardAnswers {

// An answer's key or value as text: UTF-8, cut at the first zero byte.
QString text(const QByteArray &bytes);

// The value as a decimal integer; 0 when it is not one.
int integer(const QString &value);

// The default LED current of a "current" answer in tenths of a milliampere.
// The board reports microamperes, or whole milliamperes below 50. Wide enough
// for any number the answer can hold.
qint64 currentTenths(const QString &value);

// The default slide delay of a "delay" answer in seconds: ticks of 20 ms.
double delaySeconds(const QString &value);

} // namespace BoardAnswers

#endif // BOARDANSWERS_H
