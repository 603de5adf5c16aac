/*
 * Plays the board's side of a serial protocol: feed() takes received bytes in pieces of whatever
 * size and returns the answers they call for. A state machine reads one byte at a time through
 * step(), except pixel data, which feed() gathers in bulk. Its state outlives the call, so a
 * command may be split over several calls. Finished commands change the screen, the memory slots
 * or the settings, and signals tell of a new screen or a requested reset. Putting a model on sizes
 * the screen and the slots anew, so the other code can count on both matching the current model.
 */
#include "simboard.h"

#include "panelstream.h"

#include <limits>

namespace {

constexpr char Esc = '\x1b';
constexpr char LedOn = '\x0e';
constexpr char LedOff = '\x0f';

// Longest number accepted in a command: the sign and ten digits hold any int.
constexpr int MaxNumberLength = 11;

const char InitialModel[] = "LS027B7DH01";
const char InitialVersion[] = "1.0-sim";

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// The colour a 3-bit code lights: red in bit 0, green in bit 1, blue in bit 2.
QRgb colourOf(int code)
{
    // Code 5 has bits 0 and 2 set and gives red 255, green 0, blue 255.
    return qRgb(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0);
}

QByteArray answerLine(const char *key, const QByteArray &value)
{
    return QByteArray(key) + '=' + value + "\r\n";
}

} // namespace

SimBoard::SimBoard(QObject *parent)
    : QObject(parent)
    , m_version(QLatin1String(InitialVersion))
{
    // Goes straight to applyModel(), without the catalog check in setModelName(), so the initial
    // name has to be a catalog key.
    applyModel(QLatin1String(InitialModel));
}

bool SimBoard::setModelName(const QString &name)
{
    // Checked before anything changes: an unknown name leaves the current panel, its screen and
    // its slots as they were.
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
    // A null image marks a slot nothing was stored in, and it reads as a black screen. A slot
    // number out of range gives a null image instead, so a caller can tell the two apart.
    const QImage &stored = m_slots.at(slot);
    return stored.isNull() ? blankScreen() : stored;
}

QByteArray SimBoard::feed(const QByteArray &bytes)
{
    if (m_recording)
        m_received.append(bytes);

    QByteArray answer;
    const char *data = bytes.constData();
    const int size = bytes.size();
    int at = 0;
    while (at < size) {
        if (m_state == State::Image) {
            // Pixel data is taken in one piece, however much of it is here.
            const int wanted = m_model.bytesPerImage() - m_image.size();
            // Takes no more than the image still lacks, as the next command may follow in the same
            // piece. With 100 bytes lacking and 30 here, all 30 are taken and the state stays
            // Image for the next call.
            const int taken = qMin(wanted, size - at);
            m_image.append(data + at, taken);
            at += taken;
            if (m_image.size() == m_model.bytesPerImage()) {
                decodeImage();
                // Buffer and state are put back before the signal, so whoever handles it finds the
                // parser ready for a new command.
                m_image.clear();
                m_state = State::Idle;
                emit screenChanged();
            }
            continue;
        }
        step(data[at], &answer);
        ++at;
    }
    return answer;
}

void SimBoard::step(char byte, QByteArray *answer)
{
    switch (m_state) {
    case State::Idle:
        // Control bytes count only between commands; inside an image the same values are pixels.
        // After a broken-off command they still work, since reject() hands them back to this
        // state.
        if (byte == LedOn) {
            m_ledOn = true;
        } else if (byte == LedOff) {
            m_ledOn = false;
        } else if (byte == Esc) {
            m_pending = QByteArray(1, byte);
            m_state = State::Escape;
        } else {
            ++m_skippedBytes;
        }
        return;

    case State::Escape:
        switch (byte) {
        case 'c':
            m_state = State::Idle;
            m_pending.clear();
            m_screen = blankScreen();
            emit screenChanged();
            return;
        case 'b':
            m_state = State::Idle;
            m_pending.clear();
            ++m_resetCount;
            emit resetRequested();
            return;
        case 'D':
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

    case State::Query:
        switch (byte) {
        case 'V':
        case 'M':
        case 'C':
        case 'D':
        case 'N':
            // A query has no end mark: its letter completes it and the answer is added at once.
            m_state = State::Idle;
            m_pending.clear();
            answerQuery(byte, answer);
            return;
        default:
            reject(byte, answer);
            return;
        }

    case State::Setting:
        switch (byte) {
        case 'C':
        case 'D':
        case 'N':
        case 'M':
            m_pending.append(byte);
            // Only the letter is kept, not the "!" before it. This works because the letters here
            // differ from the four that take a number directly after Esc; one used in both places
            // could not be told apart in runNumberCommand().
            startNumber(byte);
            return;
        default:
            reject(byte, answer);
            return;
        }

    case State::Number: {
        const bool digit = byte >= '0' && byte <= '9';
        const bool sign = byte == '-' && m_digits.isEmpty();
        // A minus counts only as the first character. A twelfth character is not taken, and unless
        // it is the closing comma the command is rejected.
        if ((digit || sign) && m_digits.size() < MaxNumberLength) {
            m_pending.append(byte);
            m_digits.append(byte);
            return;
        }
        if (byte == ',' && !m_digits.isEmpty() && m_digits != "-") {
            bool ok = false;
            const qlonglong value = m_digits.toLongLong(&ok);
            // Eleven digits can exceed an int: 99999999999 converts to qlonglong but fails here,
            // and the command is rejected rather than cut to a wrong value.
            if (ok && value >= std::numeric_limits<int>::min()
                && value <= std::numeric_limits<int>::max()) {
                m_state = State::Idle;
                m_pending.clear();
                runNumberCommand(m_command, int(value));
                return;
            }
        }
        reject(byte, answer);
        return;
    }

    case State::Image:
        // feed() hands pixel data over in bulk and never steps through it.
        return;
    }
}

// The bytes read so far form no command: they are skipped, and the byte that
// did not fit is looked at afresh, as it may begin the next command.
void SimBoard::reject(char byte, QByteArray *answer)
{
    m_skippedBytes += m_pending.size();
    m_pending.clear();
    m_digits.clear();
    m_state = State::Idle;
    // Goes one level deep at most, as the Idle state never rejects. For Esc B 1 2 x, four pending
    // bytes are counted as skipped, then x is counted as the fifth; for Esc Esc c, the second Esc
    // starts a command that clears the screen.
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
        return;
    case 'C':
        m_defaultCurrent = value;
        return;
    case 'D':
        m_defaultDelay = value;
        return;
    case 'N':
        m_slideCount = value;
        return;
    case 'F':
        if (value < 0 || value > 7) {
            ++m_ignoredCommands;
            return;
        }
        fill(value);
        emit screenChanged();
        return;
    case 'W':
        if (value < 0 || value >= m_slots.size()) {
            // A well-formed command with an unusable value is counted here, apart from the skipped
            // bytes of malformed input.
            ++m_ignoredCommands;
            return;
        }
        m_slots[value] = m_screen;
        return;
    case 'L':
        if (value < 0 || value >= m_slots.size()) {
            ++m_ignoredCommands;
            return;
        }
        m_screen = slotImage(value);
        emit screenChanged();
        return;
    case 'M':
        for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it) {
            if (it->modelCode == value) {
                applyModel(it.key());
                emit screenChanged();
                return;
            }
        }
        ++m_ignoredCommands;
        return;
    default:
        return;
    }
}

void SimBoard::answerQuery(char letter, QByteArray *answer)
{
    switch (letter) {
    case 'V':
        answer->append(answerLine("version", m_version.toUtf8()));
        return;
    case 'M':
        answer->append(answerLine("display_model", m_modelName.toUtf8()));
        return;
    case 'C':
        answer->append(answerLine("current", QByteArray::number(m_defaultCurrent)));
        return;
    case 'D':
        answer->append(answerLine("delay", QByteArray::number(m_defaultDelay)));
        return;
    case 'N':
        answer->append(answerLine("slides", QByteArray::number(m_slideCount)));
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
    m_modelName = name;
    // An unknown name would give a default-made ModelInfo here, so callers pass catalog keys. The
    // model has to be set before the next two lines, which take the screen size and the number of
    // slots from it.
    m_model = modelCatalog.value(name);
    m_screen = blankScreen();
    // All slots start as null images, so pictures stored for the panel before are dropped.
    // Currents, delay and slide count stay.
    m_slots = QVector<QImage>(m_model.memorySlots());
}

void SimBoard::fill(int code)
{
    // On a monochrome panel each code but 0 gives white, so code 1, red on a colour panel, lights
    // the whole screen.
    if (m_model.isRGB)
        m_screen.fill(colourOf(code));
    else
        m_screen.fill(code != 0 ? White : Black);
}

QImage SimBoard::blankScreen() const
{
    QImage image(m_model.width, m_model.height, QImage::Format_RGB888);
    // A new QImage of a given size has uninitialised pixels, so the fill is needed for a black
    // screen.
    image.fill(Black);
    return image;
}
