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

} // namespace BoardAnswers
