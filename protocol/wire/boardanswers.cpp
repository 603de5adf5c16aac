#include "boardanswers.h"

#include "tavikcommands.h"

namespace BoardAnswers {

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData());
}

int integer(const QString &value)
{
    return value.toInt();
}

qint64 currentTenths(const QString &value)
{
    const qint64 current = integer(value);
    if (current >= 50)
        return current / 100;
    return current * 10;
}

double delaySeconds(const QString &value)
{
    return integer(value) * TavikCommands::SecondsPerTick;
}

Answer decode(const QByteArray &key, const QByteArray &value)
{
    Answer answer;
    answer.key = text(key);
    answer.text = text(value);
    // Keys compare as text, so that anything after a zero byte is ignored.
    if (answer.key == QLatin1String(Keys::Version)) {
        answer.kind = Answer::Kind::Version;
    } else if (answer.key == QLatin1String(Keys::Model)) {
        answer.kind = Answer::Kind::Model;
    } else if (answer.key == QLatin1String(Keys::Slides)) {
        answer.kind = Answer::Kind::SlideCount;
        answer.slides = integer(answer.text);
    } else if (answer.key == QLatin1String(Keys::Delay)) {
        answer.kind = Answer::Kind::Delay;
        answer.delaySeconds = delaySeconds(answer.text);
    } else if (answer.key == QLatin1String(Keys::Current)) {
        answer.kind = Answer::Kind::Current;
        answer.currentTenths = currentTenths(answer.text);
    }
    return answer;
}

} // namespace BoardAnswers
