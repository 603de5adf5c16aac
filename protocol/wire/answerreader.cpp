/*
 * Keeps the arriving bytes in one buffer with two offsets, where m_read never passes m_ended and
 * m_ended never passes the size. append() moves m_ended past the last line feed, takeLine() moves
 * m_read past each line it takes, and the next append() that adds bytes removes what was taken.
 */
#include "answerreader.h"

#include "tavikcommands.h"

#include <QDebug>

#include <cstring>

void AnswerReader::append(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    int size = bytes.size();

    if (m_skipping) {
        const char *end = static_cast<const char *>(memchr(data, '\n', size_t(size)));
        if (!end)
            return;
        m_skipping = false;
        size -= int(end + 1 - data);
        data = end + 1;
    }
    if (size == 0)
        return;

    // Keep only what has not been taken yet before adding more.
    if (m_read > 0) {
        m_buffer.remove(0, m_read);
        m_ended -= m_read;
        m_read = 0;
    }

    // Only the new bytes are searched: the buffer past m_ended holds no line feed.
    const int oldSize = m_buffer.size();
    m_buffer.append(data, size);
    // Searching backwards finds the last line feed first. With 10 bytes held, adding "ab\ncd"
    // stops at i = 2 and sets m_ended to 13, leaving "cd" unfinished.
    for (int i = size - 1; i >= 0; --i) {
        if (data[i] == '\n') {
            m_ended = oldSize + i + 1;
            break;
        }
    }
    if (m_buffer.size() - m_ended > m_maxLineLength) {
        dropUnfinishedLine();
        m_skipping = true;
    }
}

bool AnswerReader::takeLine(QByteArray *line)
{
    while (m_read < m_ended) {
        const int end = m_buffer.indexOf('\n', m_read) + 1;
        const int length = end - m_read;
        const int start = m_read;
        m_read = end;
        // An overlong line that arrives together with its line feed passes the check in append()
        // and is caught here. The extra 1 allows for the line feed.
        if (length > m_maxLineLength + 1) {
            qDebug() << "Dropped an answer line of" << length << "bytes";
            continue;
        }
        *line = m_buffer.mid(start, length);
        return true;
    }
    return false;
}

bool AnswerReader::takeAnswer(QByteArray *key, QByteArray *value)
{
    QByteArray line;
    while (takeLine(&line)) {
        if (TavikCommands::splitAnswerLine(line, key, value))
            return true;
    }
    return false;
}

void AnswerReader::dropUnfinishedLine()
{
    qDebug() << "Dropped" << (m_buffer.size() - m_ended)
             << "bytes without a line feed; skipping to the next line";
    m_buffer.truncate(m_ended);
}

void AnswerReader::clear()
{
    m_buffer.clear();
    m_read = 0;
    m_ended = 0;
    m_skipping = false;
}
