#ifndef PLAINSPLITTER_H
#define PLAINSPLITTER_H

#include <QByteArray>

#include <string>

// Cuts a byte stream into answer lines one byte at a time, the obvious way
// the answer reader is held to: a line ends at its line feed, and a line
// longer than the bound is lost as a whole.
class PlainSplitter
{
public:
    explicit PlainSplitter(int maxLineLength)
        : m_maxLineLength(size_t(maxLineLength))
    {
    }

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
                if (m_line.size() > m_maxLineLength) {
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

    // The bytes of the unfinished line that are kept.
    int pendingBytes() const { return int(m_line.size()); }
    // True while the rest of a line past the bound is skipped.
    bool isSkippingLine() const { return m_tooLong; }

private:
    size_t m_maxLineLength;
    std::string m_line; // keeps its capacity when cleared
    bool m_tooLong = false;
};

#endif // PLAINSPLITTER_H
