#ifndef ANSWERREADER_H
#define ANSWERREADER_H

#include <QByteArray>

// Cuts the bytes that arrive from the board into answer lines. A line is
// every byte up to and including its line feed; the bytes of a line that has
// not ended yet wait here for the rest.
//
// Answers are a few dozen bytes. A line that grows past its bound without
// its line feed is thrown away (with one debug line) together with whatever
// else arrives before its end, so that a board sending garbage without line
// feeds costs bounded memory and time, and the next real line is read again.
class AnswerReader
{
public:
    // The bound of the board's connection; a smaller one reaches the
    // dropping with little input (the fuzzers).
    static constexpr int MaxLineLength = 64 * 1024;
    explicit AnswerReader(int maxLineLength = MaxLineLength)
        : m_maxLineLength(maxLineLength)
    {
    }

    // Takes the next bytes, in whatever pieces they arrive.
    void append(const QByteArray &bytes);

    // The next complete line, line feed included; false when there is none.
    bool takeLine(QByteArray *line);
    // Key and value of the next well-formed "key=value" line, skipping the
    // malformed ones; false when no complete line is left.
    bool takeAnswer(QByteArray *key, QByteArray *value);

    // Forgets everything, as when the port is closed.
    void clear();

    // Bytes waiting: complete lines not yet taken and the unfinished line.
    int pendingBytes() const { return m_buffer.size() - m_read; }
    // True while the rest of a thrown-away line is being skipped.
    bool isSkippingLine() const { return m_skipping; }

private:
    void dropUnfinishedLine();

    int m_maxLineLength;
    QByteArray m_buffer;
    int m_read = 0;  // start of the first line not yet taken
    int m_ended = 0; // end of the last complete line (after its line feed)
    bool m_skipping = false;
};

#endif // ANSWERREADER_H
