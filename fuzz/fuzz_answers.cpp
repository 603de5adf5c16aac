// Feeds arbitrary bytes, cut into arbitrary pieces, to the session's answer
// reader, the way the serial port hands them over, and holds what the session
// makes of them against a plain byte-by-byte line splitter.
//
// The input is a list of records, each starting with one control byte:
//   0x00-0x7F  a piece of that many bytes (0 to 127), handed over in one call;
//   0x80-0xBF  a piece of (c & 0x1F) + 1 bytes repeated 16 * (next byte + 1)
//              times, in one call, or one call per repeat when c & 0x20:
//              long lines without a line feed at little input;
//   0xC0-0xFF  closes the port while the (c & 0x3F)-th answer from now is
//              handed on (0: at once), as a listener may.

#include "answerreader.h"
#include "modelinfo.h"
#include "tavikcommands.h"
#include "tavikprotocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Answer = QPair<QByteArray, QByteArray>;

// Past this many bytes in one input the rest is left out: enough for several
// thrown-away lines, and quick enough for many runs a second.
constexpr int MaxFedBytes = 1024 * 1024;

const char DefaultModel[] = "LS027B7DH01";

// The first bytes of an answer, readable: other bytes as \xNN.
QByteArray printable(const QByteArray &bytes)
{
    QByteArray text;
    for (const char c : bytes.left(200)) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            text += c;
        else
            text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return text;
}

[[noreturn]] void fail(const char *what, const QByteArray &detail = QByteArray())
{
    fprintf(stderr, "fuzz_answers: %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
            printable(detail).constData());
    abort();
}

void check(bool condition, const char *what, const QByteArray &detail = QByteArray())
{
    if (!condition)
        fail(what, detail);
}

void quietLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Every answer is logged; only a fatal message matters here.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        abort();
    }
}

// Cuts a byte stream into answer lines one byte at a time: a line ends at its
// line feed, and a line longer than the reader keeps is lost as a whole.
class PlainSplitter
{
public:
    PlainSplitter() { m_line.reserve(AnswerReader::MaxLineLength + 1); }

    // Calls `onLine` with every complete line (line feed included); stops in
    // the middle of `bytes` when it returns true, forgetting the rest, as
    // closing the port does.
    template<typename OnLine> void feed(const QByteArray &bytes, OnLine onLine)
    {
        for (const char byte : bytes) {
            if (byte == '\n') {
                const bool keep = !m_tooLong;
                m_line.push_back(byte);
                const QByteArray line(m_line.data(), int(m_line.size()));
                m_line.clear();
                m_tooLong = false;
                if (keep && onLine(line)) {
                    clear();
                    return;
                }
            } else if (!m_tooLong) {
                m_line.push_back(byte);
                if (m_line.size() > size_t(AnswerReader::MaxLineLength)) {
                    m_line.clear();
                    m_tooLong = true;
                }
            }
        }
    }

    void clear()
    {
        m_line.clear();
        m_tooLong = false;
    }

private:
    std::string m_line; // keeps its capacity when cleared
    bool m_tooLong = false;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What the session should show after the answers so far.
struct Expected
{
    QString model; // empty until a known model was reported
    QString imageFolder;
    QByteArray version;
    bool versionSeen = false;

    void setModel(const QString &name)
    {
        model = name;
        const ModelInfo info = modelCatalog.value(name);
        imageFolder = TavikProtocol::imageFolderFor(info.width, info.height, info.isRGB);
    }
};

// The panel description, slot count and factory folder the session shows all
// belong to the model it names.
void checkSession(const TavikProtocol &session, const Expected &expected)
{
    check(session.modelName() == expected.model, "the session names another model",
          session.modelName().toUtf8());
    if (expected.versionSeen)
        check(session.version() == QString::fromUtf8(expected.version), "the version was not kept",
              expected.version);

    const QString model = expected.model.isEmpty() ? QLatin1String(DefaultModel) : expected.model;
    const ModelInfo info = modelCatalog.value(model);
    const ModelInfo panel = session.panel();
    check(panel.width == info.width && panel.height == info.height && panel.isRGB == info.isRGB
                  && panel.isRotated180 == info.isRotated180,
          "the panel description is not the model's", model.toUtf8());
    check(session.width() == info.width && session.height() == info.height
                  && session.isRGB() == info.isRGB && session.isRotated180() == info.isRotated180,
          "the panel properties are not the model's", model.toUtf8());

    // Before any model was reported the session keeps its start values.
    const int slotCount = expected.model.isEmpty() ? 24 : info.memorySlots();
    check(session.maxSlots() == slotCount, "the slot count does not fit the model", model.toUtf8());
    check(session.imageFolder() == expected.imageFolder,
          "the factory folder does not fit the model", model.toUtf8());
    check(session.isResetable() == !expected.imageFolder.isEmpty(),
          "isResetable does not fit the folder");

    // What the window reads goes through the meta-object.
    check(session.property("width").toInt() == info.width
                  && session.property("height").toInt() == info.height
                  && session.property("isRGB").toBool() == info.isRGB
                  && session.property("max_slots").toInt() == slotCount
                  && session.property("isResetable").toBool() == !expected.imageFolder.isEmpty(),
          "a property disagrees with its getter", model.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *input = reinterpret_cast<const char *>(data);
    TavikProtocol session;

    // What the plain splitter expects, in order, and what the session says.
    PlainSplitter splitter;
    Expected expected;
    QList<Answer> expectedAnswers;
    QList<Expected> expectedAfter; // what the session shows once each answer is applied
    QList<Answer> answers;
    int closeAfter = -1;

    QObject::connect(
            &session, &TavikProtocol::valueReceived, [&](QByteArray key, QByteArray value) {
                answers.append({key, value});
                const int index = answers.size() - 1;
                check(index < expectedAnswers.size() && answers.last() == expectedAnswers.at(index),
                      "an answer other than the plain splitter's", key + '=' + value);
                // The session has applied the answer before telling.
                checkSession(session, expectedAfter.at(index));
                if (closeAfter >= 0 && closeAfter-- == 0)
                    session.closePort();
            });

    // Hands one piece to the splitter and then, the way the port's
    // onDataReady() hands over readAll(), to the session.
    int fedBytes = 0;
    auto feed = [&](const QByteArray &piece) {
        fedBytes += piece.size();
        int closeAt = closeAfter;
        splitter.feed(piece, [&](const QByteArray &line) {
            QByteArray key;
            QByteArray value;
            if (!TavikCommands::splitAnswerLine(line, &key, &value))
                return false;
            check(!key.contains('=') && !value.contains('=') && !key.contains('\n')
                          && !value.contains('\n'),
                  "a split answer holds a separator", line);
            check((key.isEmpty() || (!isSpace(key.front()) && !isSpace(key.back())))
                          && (value.isEmpty()
                              || (!isSpace(value.front()) && !isSpace(value.back()))),
                  "a split answer is not trimmed", line);
            expectedAnswers.append({key, value});
            if (key == "version") {
                expected.version = value;
                expected.versionSeen = true;
            } else if (key == "display_model" && modelCatalog.contains(QString::fromUtf8(value))) {
                expected.setModel(QString::fromUtf8(value));
            }
            expectedAfter.append(expected);
            return closeAt >= 0 && closeAt-- == 0;
        });

        session.readAnswers(piece);
        check(answers.size() == expectedAnswers.size(), "the session left out answers",
              QByteArray::number(expectedAnswers.size() - answers.size()));
    };

    size_t at = 0;
    while (at < size && fedBytes < MaxFedBytes) {
        const uchar control = uchar(input[at++]);
        if (control < 0x80) {
            const size_t length = qMin<size_t>(control, size - at);
            feed(QByteArray(input + at, int(length)));
            at += length;
        } else if (control < 0xC0) {
            const size_t length = qMin<size_t>((control & 0x1F) + 1, size - at);
            const QByteArray piece(input + at, int(length));
            at += length;
            const int repeats = 16 * (1 + (at < size ? uchar(input[at++]) : 0));
            if (control & 0x20) {
                for (int i = 0; i < repeats && fedBytes < MaxFedBytes; ++i)
                    feed(piece);
            } else {
                feed(piece.repeated(repeats));
            }
        } else if ((control & 0x3F) == 0) {
            session.closePort();
            splitter.clear();
            closeAfter = -1;
        } else {
            closeAfter = (control & 0x3F) - 1;
        }
    }

    check(answers == expectedAnswers, "the answers differ from the plain splitter's");
    checkSession(session, expected);
    return 0;
}
