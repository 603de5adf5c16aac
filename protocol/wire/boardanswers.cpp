/*
 * Maps answer keys to kinds and values to numbers through one table, KeyedKinds, which is searched
 * by key for incoming answers and by kind for queries and keys to send. The two decode functions
 * differ only in how they match the key; both then use withValue() to fill the answer.
 */
#include "boardanswers.h"

#include "tavikcommands.h"

namespace BoardAnswers {

namespace {

using Kind = Answer::Kind;

// The kinds of answer with a key, and how the board is asked for each.
struct KeyedKind
{
    Kind kind;
    const char *key;
    QByteArray (*query)();
};

// A kind without a row here decodes as Other and has no key or query. A new kind that carries a
// number also needs a case in withValue().
const KeyedKind KeyedKinds[] = {
        {Kind::Version, Keys::Version, TavikCommands::getVersion},
        {Kind::Model, Keys::Model, TavikCommands::getModel},
        {Kind::SlideCount, Keys::Slides, TavikCommands::getSlideCount},
        {Kind::Delay, Keys::Delay, TavikCommands::getDefaultDelay},
        {Kind::Current, Keys::Current, TavikCommands::getDefaultCurrent},
};

const KeyedKind *find(Kind kind)
{
    for (const KeyedKind &keyed : KeyedKinds) {
        if (keyed.kind == kind)
            return &keyed;
    }
    return nullptr;
}

// The value read as its kind's number.
Answer withValue(Kind kind, const QByteArray &key, const QByteArray &value)
{
    Answer answer;
    answer.kind = kind;
    answer.key = text(key);
    answer.text = text(value);
    // Only the number that belongs to the kind is set; the others stay 0.
    switch (kind) {
    case Kind::SlideCount:
        answer.slides = integer(answer.text);
        break;
    case Kind::Delay:
        answer.delaySeconds = delaySeconds(answer.text);
        break;
    case Kind::Current:
        answer.currentTenths = currentTenths(answer.text);
        break;
    case Kind::Version:
    case Kind::Model:
    case Kind::Other:
        break;
    }
    return answer;
}

} // namespace

QString text(const QByteArray &bytes)
{
    // Passing the bare pointer makes fromUtf8() stop at the first zero byte, where passing the
    // byte array could carry on past it.
    return QString::fromUtf8(bytes.constData());
}

int integer(const QString &value)
{
    return value.toInt();
}

qint64 currentTenths(const QString &value)
{
    const qint64 current = integer(value);
    // Both forms give the same unit: 20000 becomes 200 and 20 becomes 200, each 20.0 mA. The
    // division drops the remainder, so 20050 also gives 200.
    if (current >= 50)
        return current / 100;
    return current * 10;
}

double delaySeconds(const QString &value)
{
    return integer(value) * TavikCommands::SecondsPerTick;
}

Answer::Kind kindOfKeyBytes(const QByteArray &key)
{
    for (const KeyedKind &keyed : KeyedKinds) {
        if (key == keyed.key)
            return keyed.kind;
    }
    return Kind::Other;
}

Answer::Kind kindOfKeyText(const QByteArray &key)
{
    const QString name = text(key);
    for (const KeyedKind &keyed : KeyedKinds) {
        if (name == QLatin1String(keyed.key))
            return keyed.kind;
    }
    return Kind::Other;
}

Answer decode(const QByteArray &key, const QByteArray &value)
{
    return withValue(kindOfKeyText(key), key, value);
}

Answer decodeKeyBytes(const QByteArray &key, const QByteArray &value)
{
    return withValue(kindOfKeyBytes(key), key, value);
}

QByteArray keyOf(Answer::Kind kind)
{
    const KeyedKind *keyed = find(kind);
    return keyed ? QByteArray(keyed->key) : QByteArray();
}

QByteArray queryFor(Answer::Kind kind)
{
    const KeyedKind *keyed = find(kind);
    return keyed ? keyed->query() : QByteArray();
}

QByteArray line(Answer::Kind kind, const QByteArray &value)
{
    // Kind::Other has an empty key, so its line starts with the equals sign.
    return keyOf(kind) + '=' + value + "\r\n";
}

} // namespace BoardAnswers
