#include "simboard.h"

#include "boardanswers.h"
#include "factoryimages.h"
#include "panelstream.h"
#include "restoresequence.h"

#include <QTimer>

#include <limits>

namespace {

// The board keeps its own copy of the wire's letters and limits instead of
// the controller's: a kit that repeated the controller's tables would agree
// with any mistake in them, and this one is here to check the controller.
constexpr char Esc = '\x1b';
constexpr char LedOn = '\x0e';
constexpr char LedOff = '\x0f';

// Longest number accepted in a command: the sign and ten digits hold any int.
constexpr int MaxNumberLength = 11;

// The slide delay counts ticks of 20 ms; the wire carries 1 to 255 of them.
constexpr int TickMs = 20;
constexpr int MinDelayTicks = 1;
constexpr int MaxDelayTicks = 255;

const char InitialModel[] = "LS027B7DH01";
const char InitialVersion[] = "1.0-sim";

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// The colour a 3-bit code lights: red in bit 0, green in bit 1, blue in bit 2.
QRgb colourOf(int code)
{
    return qRgb(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0);
}

// Microamperes as milliamperes, without trailing zeros: 12500 is "12.5 mA".
QString milliamperes(int microamperes)
{
    return QStringLiteral("%1 mA").arg(microamperes / 1000.0);
}

} // namespace

SimBoard::SimBoard(QObject *parent)
    : QObject(parent)
    , m_version(QLatin1String(InitialVersion))
    , m_slideTimer(new QTimer(this))
    , m_clearTimer(new QTimer(this))
{
    // The delay is the board's own timing, kept to the millisecond; every
    // slide shows for the whole delay, however late the one before came.
    m_slideTimer->setTimerType(Qt::PreciseTimer);
    m_slideTimer->setSingleShot(true);
    connect(m_slideTimer, &QTimer::timeout, this, &SimBoard::nextSlide);
    m_clearTimer->setSingleShot(true);
    m_clearTimer->setInterval(LoneClearMs);
    connect(m_clearTimer, &QTimer::timeout, this, &SimBoard::showClear);
    applyModel(QLatin1String(InitialModel));
}

void SimBoard::powerUp()
{
    // Whatever was half received before the restart is gone.
    m_state = State::Idle;
    m_pending.clear();
    m_digits.clear();
    m_image.clear();
    m_clearPending = false;
    m_clearTimer->stop();

    m_ledOn = false;
    m_liveCurrent = m_defaultCurrent;

    m_slideshowSlot = 0;
    m_screen = slotImage(0);
    const int slides = qBound(1, m_slideCount, m_slots.size());
    if (slides > 1) {
        const int ticks = qBound(MinDelayTicks, m_defaultDelay, MaxDelayTicks);
        m_slideTimer->start(ticks * TickMs);
    } else {
        m_slideTimer->stop();
    }
    emit slideShown(0);
    emit screenChanged();
}

bool SimBoard::loadFactoryPictures()
{
    const QString folder = FactoryImages::folderFor(m_model.width, m_model.height, m_model.isRGB);
    if (FactoryImages::pictureNames(folder).isEmpty())
        return false;
    // The factory fills a board by sending it the restore; this board keeps
    // what that leaves, without the restore's bytes counting as received.
    SimBoard factory;
    factory.setRecording(false);
    factory.applyModel(m_modelName);
    const QVector<UploadStep> steps = RestoreSequence::steps(folder, m_model, m_slots.size());
    for (const QByteArray &bytes : UploadStep::writes(steps))
        factory.feed(bytes);
    m_slots = factory.m_slots;
    m_slideCount = factory.m_slideCount;
    m_defaultDelay = factory.m_defaultDelay;
    m_defaultCurrent = factory.m_defaultCurrent;
    return true;
}

bool SimBoard::isSlideshowRunning() const
{
    return m_slideTimer->isActive();
}

void SimBoard::nextSlide()
{
    const int slides = qBound(1, m_slideCount, m_slots.size());
    m_slideshowSlot = (m_slideshowSlot + 1) % slides;
    m_screen = slotImage(m_slideshowSlot);
    m_slideTimer->start();
    emit slideShown(m_slideshowSlot);
    emit screenChanged();
}

void SimBoard::noteCommand(const QString &words)
{
    // The first command ends the power-up slideshow.
    m_slideTimer->stop();
    m_lastCommand = words;
    emit commandReceived(words);
}

void SimBoard::noteIgnored(const QString &words)
{
    ++m_ignoredCommands;
    noteCommand(words);
}

bool SimBoard::setModelName(const QString &name)
{
    if (!modelCatalog.contains(name))
        return false;
    applyModel(name);
    emit screenChanged();
    return true;
}

QImage SimBoard::slotImage(int slot) const
{
    if (slot < 0 || slot >= m_slots.size())
        return QImage();
    const QImage &stored = m_slots.at(slot);
    return stored.isNull() ? blankScreen() : stored;
}

QByteArray SimBoard::feed(const QByteArray &bytes)
{
    if (m_recording)
        m_received.append(bytes);
    m_bytesReceived += bytes.size();

    QByteArray answer;
    const char *data = bytes.constData();
    const int size = bytes.size();
    int at = 0;
    m_clearTimer->stop();
    while (at < size) {
        if (m_state == State::Image) {
            // Pixel data is taken in one piece, however much of it is here.
            const int wanted = m_model.bytesPerImage() - m_image.size();
            const int taken = qMin(wanted, size - at);
            m_image.append(data + at, taken);
            at += taken;
            if (m_image.size() == m_model.bytesPerImage()) {
                decodeImage();
                m_image.clear();
                m_state = State::Idle;
                noteCommand(QStringLiteral("upload %1 bytes").arg(m_model.bytesPerImage()));
                emit screenChanged();
            }
            continue;
        }
        // A clear shows before whatever follows it, unless that is an upload.
        if (m_clearPending && !continuesUpload(data[at]))
            showClear();
        step(data[at], &answer);
        ++at;
    }
    // The upload's "\eD" may come in the next read.
    if (m_clearPending)
        m_clearTimer->start();
    return answer;
}

bool SimBoard::continuesUpload(char byte) const
{
    return (m_state == State::Idle && byte == Esc) || (m_state == State::Escape && byte == 'D');
}

void SimBoard::showClear()
{
    m_clearPending = false;
    m_clearTimer->stop();
    m_screen = blankScreen();
    emit screenChanged();
}

void SimBoard::step(char byte, QByteArray *answer)
{
    switch (m_state) {
    case State::Idle:
        stepIdle(byte);
        return;
    case State::Escape:
        stepEscape(byte, answer);
        return;
    case State::Query:
        stepQuery(byte, answer);
        return;
    case State::Setting:
        stepSetting(byte, answer);
        return;
    case State::Number:
        stepNumber(byte, answer);
        return;
    case State::Image:
        // feed() hands pixel data over in bulk and never steps through it.
        return;
    }
}

void SimBoard::stepIdle(char byte)
{
    if (byte == LedOn) {
        m_ledOn = true;
        noteCommand(QStringLiteral("LED on"));
    } else if (byte == LedOff) {
        m_ledOn = false;
        noteCommand(QStringLiteral("LED off"));
    } else if (byte == Esc) {
        m_pending = QByteArray(1, byte);
        m_state = State::Escape;
    } else {
        ++m_skippedBytes;
    }
}

void SimBoard::stepEscape(char byte, QByteArray *answer)
{
    switch (byte) {
    case 'c':
        // Shown once it is known not to start an upload.
        m_state = State::Idle;
        m_pending.clear();
        m_clearPending = true;
        noteCommand(QStringLiteral("clear"));
        return;
    case 'b':
        m_state = State::Idle;
        m_pending.clear();
        ++m_resetCount;
        noteCommand(QStringLiteral("reset"));
        emit resetRequested();
        return;
    case 'D':
        // Told in words once the picture is complete; it is a command already.
        // The clear before it is not shown: the old picture stays meanwhile.
        m_slideTimer->stop();
        m_clearPending = false;
        m_state = State::Image;
        m_pending.clear();
        m_image.clear();
        m_image.reserve(m_model.bytesPerImage());
        return;
    case '?':
        m_pending.append(byte);
        m_state = State::Query;
        return;
    case '!':
        m_pending.append(byte);
        m_state = State::Setting;
        return;
    case 'B':
    case 'W':
    case 'L':
    case 'F':
        m_pending.append(byte);
        startNumber(byte);
        return;
    default:
        reject(byte, answer);
        return;
    }
}

void SimBoard::stepQuery(char byte, QByteArray *answer)
{
    switch (byte) {
    case 'V':
    case 'M':
    case 'C':
    case 'D':
    case 'N':
        m_state = State::Idle;
        m_pending.clear();
        answerQuery(byte, answer);
        return;
    default:
        reject(byte, answer);
        return;
    }
}

void SimBoard::stepSetting(char byte, QByteArray *answer)
{
    switch (byte) {
    case 'C':
    case 'D':
    case 'N':
    case 'M':
        m_pending.append(byte);
        startNumber(byte);
        return;
    default:
        reject(byte, answer);
        return;
    }
}

void SimBoard::stepNumber(char byte, QByteArray *answer)
{
    const bool digit = byte >= '0' && byte <= '9';
    const bool sign = byte == '-' && m_digits.isEmpty();
    if ((digit || sign) && m_digits.size() < MaxNumberLength) {
        m_pending.append(byte);
        m_digits.append(byte);
        return;
    }
    if (byte == ',' && !m_digits.isEmpty() && m_digits != "-") {
        bool ok = false;
        const qlonglong value = m_digits.toLongLong(&ok);
        if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            m_state = State::Idle;
            m_pending.clear();
            runNumberCommand(m_command, int(value));
            return;
        }
    }
    reject(byte, answer);
}

// The bytes read so far form no command: they are skipped, and the byte that
// did not fit is looked at afresh, as it may begin the next command.
void SimBoard::reject(char byte, QByteArray *answer)
{
    m_skippedBytes += m_pending.size();
    m_pending.clear();
    m_digits.clear();
    m_state = State::Idle;
    step(byte, answer);
}

void SimBoard::startNumber(char command)
{
    m_command = command;
    m_digits.clear();
    m_state = State::Number;
}

void SimBoard::runNumberCommand(char command, int value)
{
    switch (command) {
    case 'B':
        m_liveCurrent = value;
        noteCommand(QStringLiteral("LED current %1").arg(milliamperes(value)));
        return;
    case 'C':
        m_defaultCurrent = value;
        noteCommand(QStringLiteral("default current %1").arg(milliamperes(value)));
        return;
    case 'D':
        m_defaultDelay = value;
        noteCommand(QStringLiteral("default delay %1 s").arg(value * TickMs / 1000.0));
        return;
    case 'N':
        m_slideCount = value;
        noteCommand(QStringLiteral("slide count %1").arg(value));
        return;
    case 'F':
        if (value < 0 || value > 7) {
            noteIgnored(QStringLiteral("fill with colour code %1 ignored").arg(value));
            return;
        }
        fill(value);
        noteCommand(QStringLiteral("fill %1").arg(colorCodes.key(value)));
        emit screenChanged();
        return;
    case 'W':
        if (value < 0 || value >= m_slots.size()) {
            noteIgnored(QStringLiteral("store in slot %1 ignored").arg(value));
            return;
        }
        m_slots[value] = m_screen;
        noteCommand(QStringLiteral("stored slot %1").arg(value));
        return;
    case 'L':
        if (value < 0 || value >= m_slots.size()) {
            noteIgnored(QStringLiteral("recall of slot %1 ignored").arg(value));
            return;
        }
        m_screen = slotImage(value);
        noteCommand(QStringLiteral("recalled slot %1").arg(value));
        emit screenChanged();
        return;
    case 'M':
        for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
            if (it->modelCode == value) {
                applyModel(it.key());
                noteCommand(QStringLiteral("panel %1").arg(it.key()));
                emit screenChanged();
                return;
            }
        }
        noteIgnored(QStringLiteral("panel code %1 ignored").arg(value));
        return;
    default:
        return;
    }
}

void SimBoard::answerQuery(char letter, QByteArray *answer)
{
    // The answer lines are the wire's own, whose keys its tests pin byte for
    // byte: a key is a name for the programs to agree on, not a rule to check.
    using Kind = BoardAnswers::Answer::Kind;
    switch (letter) {
    case 'V':
        answer->append(BoardAnswers::line(Kind::Version, m_version.toUtf8()));
        noteCommand(QStringLiteral("query version"));
        return;
    case 'M':
        answer->append(BoardAnswers::line(Kind::Model, m_modelName.toUtf8()));
        noteCommand(QStringLiteral("query panel model"));
        return;
    case 'C':
        answer->append(BoardAnswers::line(Kind::Current, QByteArray::number(m_defaultCurrent)));
        noteCommand(QStringLiteral("query default current"));
        return;
    case 'D':
        answer->append(BoardAnswers::line(Kind::Delay, QByteArray::number(m_defaultDelay)));
        noteCommand(QStringLiteral("query default delay"));
        return;
    case 'N':
        answer->append(BoardAnswers::line(Kind::SlideCount, QByteArray::number(m_slideCount)));
        noteCommand(QStringLiteral("query slide count"));
        return;
    default:
        return;
    }
}

void SimBoard::decodeImage()
{
    m_screen = PanelStream::decode(m_image, m_model);
}

void SimBoard::applyModel(const QString &name)
{
    // The slides belonged to the old panel.
    m_slideTimer->stop();
    m_clearPending = false;
    m_clearTimer->stop();
    m_modelName = name;
    m_model = modelCatalog.value(name);
    m_screen = blankScreen();
    m_slots = QVector<QImage>(m_model.memorySlots());
}

void SimBoard::fill(int code)
{
    if (m_model.isRGB)
        m_screen.fill(colourOf(code));
    else
        m_screen.fill(code != 0 ? White : Black);
}

QImage SimBoard::blankScreen() const
{
    QImage image(m_model.width, m_model.height, QImage::Format_RGB888);
    image.fill(Black);
    return image;
}
