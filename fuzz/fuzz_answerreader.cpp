// The answer reader and the session's reading of answers fed directly, with
// a small bound on lines, so that every run is short: the same code as
// fuzz_answers, thousands of times a second. Each piece goes
//  - to an answer reader with the input's bound, which is held line by line
//    to a plain splitter with that bound (lines and answers taken, bytes
//    waiting, a line being skipped), its answers read as the window and the
//    command line read them;
//  - to a session, whose answers and panel are held to a plain splitter as in
//    fuzz_answers.
//
// The input: one byte, the reader's bound ((b & 0x3F) + 1 bytes) and, when
// b & 0x80, answers taken instead of lines; then records, each starting with
// one control byte:
//   0x00-0x7F  a piece of that many bytes (0 to 127), handed over in one call;
//   0x80-0xBF  a piece of (c & 0x1F) + 1 bytes repeated next byte + 1 times,
//              in one call, or one call per repeat when c & 0x20;
//   0xC0       clears the reader and closes the session's port;
//   0xC1-0xFF  closes the session's port while the (c & 0x3F - 1)-th answer
//              from now is handed on.

#include "answerreader.h"
#include "boardanswers.h"
#include "fuzzsupport.h"
#include "plainsplitter.h"
#include "sessionfeeder.h"
#include "tavikcommands.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstddef>
#include <cstdint>
#include <utility>

using FuzzSupport::check;

namespace {

// Plenty for lines past the small bounds, and a bounded time per run.
constexpr int MaxFedBytes = 4096;

class ReaderCheck
{
public:
    ReaderCheck(int maxLineLength, bool takeAnswers)
        : m_reader(maxLineLength)
        , m_splitter(maxLineLength)
        , m_takeAnswers(takeAnswers)
    {
    }

    void feed(const QByteArray &piece)
    {
        QList<QByteArray> expected;
        m_splitter.feed(piece, [&](const QByteArray &line) {
            expected.append(line);
            return false;
        });
        m_reader.append(piece);

        int index = 0;
        if (m_takeAnswers) {
            QList<QPair<QByteArray, QByteArray>> answers;
            for (const QByteArray &line : std::as_const(expected)) {
                QByteArray key;
                QByteArray value;
                if (TavikCommands::splitAnswerLine(line, &key, &value))
                    answers.append({key, value});
            }
            QByteArray key;
            QByteArray value;
            while (m_reader.takeAnswer(&key, &value)) {
                if (!(index < answers.size() && answers.at(index) == qMakePair(key, value)))
                    FuzzSupport::fail("an answer other than the plain splitter's",
                                      key + '=' + value);
                ++index;
                readAsTheWindowDoes(value);
            }
            if (index != answers.size())
                FuzzSupport::fail("the reader left out answers",
                                  QByteArray::number(answers.size() - index));
        } else {
            QByteArray line;
            while (m_reader.takeLine(&line)) {
                if (!(index < expected.size() && line == expected.at(index)))
                    FuzzSupport::fail("a line other than the plain splitter's", line);
                ++index;
            }
            if (index != expected.size())
                FuzzSupport::fail("the reader left out lines",
                                  QByteArray::number(expected.size() - index));
        }
        if (m_reader.pendingBytes() != m_splitter.pendingBytes())
            FuzzSupport::fail(
                    "the reader keeps other bytes of the unfinished line than the plain splitter",
                    QByteArray::number(m_reader.pendingBytes()) + " instead of "
                            + QByteArray::number(m_splitter.pendingBytes()));
        check(m_reader.isSkippingLine() == m_splitter.isSkippingLine(),
              "the reader skips where the plain splitter does not, or the other way");
    }

    void clear()
    {
        m_reader.clear();
        m_splitter.clear();
    }

private:
    // The values go through the same reading in the window and the command
    // line; the sanitizers watch it.
    static void readAsTheWindowDoes(const QByteArray &value)
    {
        const QString text = BoardAnswers::text(value);
        if (text.contains(QChar(0)))
            FuzzSupport::fail("a value read as text keeps a zero byte", value);
        BoardAnswers::currentTenths(text);
        BoardAnswers::delaySeconds(text);
    }

    AnswerReader m_reader;
    PlainSplitter m_splitter;
    bool m_takeAnswers;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::setUp("fuzz_answerreader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *input = reinterpret_cast<const char *>(data);
    ReaderCheck reader(int(data[0] & 0x3F) + 1, (data[0] & 0x80) != 0);
    SessionFeeder session;
    int fedBytes = 0;
    auto feed = [&](const QByteArray &piece) {
        fedBytes += piece.size();
        reader.feed(piece);
        session.feed(piece);
    };

    size_t at = 1;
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
            const int repeats = 1 + (at < size ? uchar(input[at++]) : 0);
            if (control & 0x20) {
                for (int i = 0; i < repeats && fedBytes < MaxFedBytes; ++i)
                    feed(piece);
            } else {
                feed(piece.repeated(repeats));
            }
        } else if (control == 0xC0) {
            reader.clear();
            session.close();
        } else {
            session.closeAtAnswer((control & 0x3F) - 1);
        }
    }

    session.finish();
    return 0;
}
