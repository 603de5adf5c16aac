#ifndef BOARDANSWERS_H
#define BOARDANSWERS_H

#include <QByteArray>
#include <QString>

// What the values of the board's answers mean, for every program that shows
// them: the window's labels and controls, and the command line's output.
namespace BoardAnswers {

// The keys of the answers that the programs act on.
namespace Keys {
constexpr char Version[] = "version";
constexpr char Model[] = "display_model";
constexpr char Current[] = "current";
constexpr char Delay[] = "delay";
constexpr char Slides[] = "slides";
} // namespace Keys

// One answer line as typed values: its kind by key, its value as text, and
// the number the kind stands for.
struct Answer
{
    enum class Kind { Other, Version, Model, SlideCount, Delay, Current };

    Kind kind = Kind::Other;
    QString key;
    QString text;
    int slides = 0;             // SlideCount
    double delaySeconds = 0;    // Delay
    qint64 currentTenths = 0;   // Current, in tenths of a milliampere
};

// Which answer a key names. The programs keep two rules, each for its reason:
// the session takes a key by its bytes as a whole, so that a key with more
// after a zero byte is another key to it; the window's labels take the key as
// text, cut at its first zero byte (text()). Any other key is Kind::Other.
Answer::Kind kindOfKeyBytes(const QByteArray &key);
Answer::Kind kindOfKeyText(const QByteArray &key);

// Reads one "key=value" answer with the window's rule for the key.
Answer decode(const QByteArray &key, const QByteArray &value);
// The same with the session's rule for the key, as peltactl reads answers.
Answer decodeKeyBytes(const QByteArray &key, const QByteArray &value);

// The key of an answer kind as the board sends it; empty for Kind::Other.
QByteArray keyOf(Answer::Kind kind);
// The query that asks the board for it; empty for Kind::Other.
QByteArray queryFor(Answer::Kind kind);
// The whole answer line a board sends for it: key, "=", value, and a
// carriage return and line feed, as a serial console ends its lines.
QByteArray line(Answer::Kind kind, const QByteArray &value);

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
