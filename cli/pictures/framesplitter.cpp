#include "framesplitter.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

const char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int PngSignatureSize = 8;
const char JpegSignature[] = "\xff\xd8\xff"; // start of image, then the next marker
constexpr int JpegSignatureSize = 3;
// Enough bytes to tell whether a piece starts with a signature.
constexpr int SignatureSize = PngSignatureSize;

quint32 crc32(const char *data, int size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i)
        crc = table[(crc ^ uchar(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

bool isChunkType(const char *type)
{
    for (int i = 0; i < 4; ++i) {
        const char c = type[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace

FrameSplitter::FrameSplitter(int maxPieceBytes)
    : m_maxPieceBytes(maxPieceBytes)
{
}

// What is wrong with a picture past the limit.
QString FrameSplitter::tooLarge() const
{
    return QStringLiteral("picture larger than %1 MiB").arg(m_maxPieceBytes / (1024 * 1024));
}

void FrameSplitter::append(const QByteArray &bytes)
{
    if (m_finished || bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    split();
}

void FrameSplitter::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    split();
    // What is left is cut short; a picture after it may still be whole.
    while (!m_buffer.isEmpty() || m_refused) {
        switch (m_state) {
        case State::Skip:
            emitPiece(Kind::Broken, m_buffer.size(), m_problem);
            break;
        case State::Start:
            break;
        case State::Png:
            broken(QStringLiteral("PNG picture cut short"));
            break;
        case State::Jpeg:
        case State::JpegScan:
            broken(QStringLiteral("JPEG picture cut short"));
            break;
        }
        split();
    }
}

bool FrameSplitter::takeNext(Piece *piece)
{
    if (m_ready.isEmpty())
        return false;
    *piece = m_ready.takeFirst();
    return true;
}

void FrameSplitter::split()
{
    for (;;) {
        if (m_position > m_maxPieceBytes && m_state != State::Skip && !m_refused)
            refuse(tooLarge());
        bool progress = false;
        switch (m_state) {
        case State::Start: progress = startPiece(); break;
        case State::Png: progress = pngChunk(); break;
        case State::Jpeg: progress = jpegMarker(); break;
        case State::JpegScan: progress = jpegScan(); break;
        case State::Skip: progress = skip(); break;
        }
        if (m_refused)
            letGo();
        if (!progress)
            return;
    }
}

bool FrameSplitter::startPiece()
{
    if (m_buffer.isEmpty())
        return false;
    const int size = m_buffer.size();
    const char *data = m_buffer.constData();
    if (size >= PngSignatureSize && std::memcmp(data, PngSignature, PngSignatureSize) == 0) {
        m_state = State::Png;
        m_position = PngSignatureSize;
        return true;
    }
    if (size >= JpegSignatureSize && std::memcmp(data, JpegSignature, JpegSignatureSize) == 0) {
        m_state = State::Jpeg;
        m_position = 2;
        m_jpegBlocks = 0;
        m_scanBytes = 0;
        return true;
    }
    // Not yet enough bytes to tell, unless they already differ from both.
    const bool maybePng = std::memcmp(data, PngSignature, size_t(qMin(size, PngSignatureSize))) == 0;
    const bool maybeJpeg = std::memcmp(data, JpegSignature, size_t(qMin(size, JpegSignatureSize))) == 0;
    if (size < SignatureSize && (maybePng || maybeJpeg) && !m_finished)
        return false;
    m_problem = QStringLiteral("not a PNG or JPEG picture");
    m_state = State::Skip;
    m_position = 1;
    return true;
}

// A chunk: length (4 bytes, big endian), type (4 letters), data, CRC of type
// and data. IEND ends the picture.
bool FrameSplitter::pngChunk()
{
    const int size = m_buffer.size();
    if (m_refused && m_chunkLeft > 0) {
        // The rest of a chunk of a refused picture, unchecked.
        const qint64 count = qMin<qint64>(m_chunkLeft, size - m_position);
        m_position += int(count);
        m_chunkLeft -= count;
        return count > 0;
    }
    if (m_position + 8 > size)
        return false;
    const char *chunk = m_buffer.constData() + m_position;
    const quint32 length = qFromBigEndian<quint32>(chunk);
    if (!isChunkType(chunk + 4) || length > 0x7fffffffu) {
        broken(QStringLiteral("broken PNG picture"));
        return true;
    }
    if (m_refused) {
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            if (m_position + 12 > size)
                return false;
            emitPiece(Kind::Broken, m_position + 12);
            return true;
        }
        m_position += 8;
        m_chunkLeft = qint64(length) + 4;
        return true;
    }
    const qint64 end = qint64(m_position) + 12 + length;
    if (end > m_maxPieceBytes) {
        // Only once the bytes are there: a length that lies makes a picture
        // cut short at the stream's end, and what follows is searched again.
        if (size <= m_maxPieceBytes)
            return false;
        refuse(tooLarge());
        return true;
    }
    if (end > size)
        return false;
    if (crc32(chunk + 4, int(length) + 4) != qFromBigEndian<quint32>(chunk + 8 + length)) {
        broken(QStringLiteral("broken PNG picture"));
        return true;
    }
    m_position = int(end);
    if (std::memcmp(chunk + 4, "IEND", 4) == 0)
        emitPiece(Kind::Png, m_position);
    return true;
}

// A marker: 0xff (perhaps several), then its code; most are followed by a
// two-byte length that counts itself. The scan after SOS runs up to the next
// marker that is not a stuffed byte or a restart.
bool FrameSplitter::jpegMarker()
{
    const int size = m_buffer.size();
    const auto *data = reinterpret_cast<const uchar *>(m_buffer.constData());
    while (m_position < size && data[m_position] == 0xff && m_position + 1 < size && data[m_position + 1] == 0xff)
        ++m_position; // fill bytes
    if (m_position + 2 > size)
        return false;
    if (data[m_position] != 0xff) {
        broken(QStringLiteral("broken JPEG picture"));
        return true;
    }
    const uchar code = data[m_position + 1];
    if (code == 0xd9) { // end of image
        // Each block takes at least one bit of a scan.
        if (m_jpegBlocks > 0 && m_scanBytes * 8 < m_jpegBlocks) {
            emitPiece(Kind::Broken, m_position + 2,
                      QStringLiteral("JPEG picture cut short: its data ends before its %1 x %2 pixels")
                              .arg(m_jpegWidth)
                              .arg(m_jpegHeight));
        } else {
            emitPiece(Kind::Jpeg, m_position + 2);
        }
        return true;
    }
    if (code == 0xd8) { // a new picture starts: this one was cut short
        const int next = m_position;
        emitPiece(Kind::Broken, next, QStringLiteral("JPEG picture cut short"));
        return true;
    }
    if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) { // markers without a length
        m_position += 2;
        return true;
    }
    if (code == 0x00) {
        broken(QStringLiteral("broken JPEG picture"));
        return true;
    }
    if (m_position + 4 > size)
        return false;
    const int length = (data[m_position + 2] << 8) | data[m_position + 3];
    if (length < 2) {
        broken(QStringLiteral("broken JPEG picture"));
        return true;
    }
    const int end = m_position + 2 + length;
    if (end > size)
        return false;
    if (!m_refused && code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc)
        jpegFrameHeader(code, m_position + 4, length - 2);
    m_position = end;
    if (code == 0xda) {
        m_state = State::JpegScan;
        m_scanStart = end;
    }
    return true;
}

// A frame header (SOFn): precision, height, width, then for each component
// its id, sampling factors and quantisation table. Only Huffman-coded
// pictures are counted: arithmetic coding may take less than a bit a block.
void FrameSplitter::jpegFrameHeader(uchar code, int start, int length)
{
    m_jpegBlocks = 0;
    if (code != 0xc0 && code != 0xc1 && code != 0xc2)
        return;
    const auto *header = reinterpret_cast<const uchar *>(m_buffer.constData()) + start;
    if (length < 6)
        return;
    const int height = (header[1] << 8) | header[2];
    const int width = (header[3] << 8) | header[4];
    const int components = header[5];
    if (height == 0 || width == 0 || components == 0 || length < 6 + 3 * components)
        return;
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < components; ++i) {
        const uchar sampling = header[6 + 3 * i + 1];
        const int h = sampling >> 4;
        const int v = sampling & 0x0f;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return;
        maxH = qMax(maxH, h);
        maxV = qMax(maxV, v);
    }
    qint64 blocks = 0;
    for (int i = 0; i < components; ++i) {
        const uchar sampling = header[6 + 3 * i + 1];
        const qint64 w = (qint64(width) * (sampling >> 4) + maxH - 1) / maxH;
        const qint64 h = (qint64(height) * (sampling & 0x0f) + maxV - 1) / maxV;
        blocks += ((w + 7) / 8) * ((h + 7) / 8);
    }
    m_jpegBlocks = blocks;
    m_jpegWidth = width;
    m_jpegHeight = height;
}

bool FrameSplitter::jpegScan()
{
    const int size = m_buffer.size();
    const auto *data = reinterpret_cast<const uchar *>(m_buffer.constData());
    for (;;) {
        const void *found = std::memchr(data + m_position, 0xff, size_t(size - m_position));
        if (!found) {
            m_position = size;
            return false;
        }
        const int at = int(static_cast<const uchar *>(found) - data);
        if (at + 1 >= size) {
            m_position = at;
            return false;
        }
        const uchar code = data[at + 1];
        if (code == 0x00 || (code >= 0xd0 && code <= 0xd7)) { // stuffed byte, restart
            m_position = at + 2;
            continue;
        }
        if (code == 0xff) { // fill byte before a marker
            m_position = at + 1;
            continue;
        }
        m_position = at;
        m_state = State::Jpeg;
        if (!m_refused)
            m_scanBytes += at - m_scanStart;
        return true;
    }
}

bool FrameSplitter::skip()
{
    const int next = nextSignature(m_position);
    if (next >= 0) {
        emitPiece(Kind::Broken, next, m_problem);
        return true;
    }
    // A signature may begin in the last few bytes.
    m_position = qMax(m_position, m_buffer.size() - SignatureSize + 1);
    if (m_buffer.size() > m_maxPieceBytes && !m_refused)
        refuse(m_problem);
    return false;
}

void FrameSplitter::emitPiece(Kind kind, int end, const QString &problem)
{
    Piece piece;
    if (m_refused) {
        piece.problem = m_problem;
        m_refused = false;
        m_chunkLeft = 0;
    } else {
        piece.kind = kind;
        piece.bytes = m_buffer.left(end);
        piece.problem = problem;
    }
    m_ready.append(piece);
    m_buffer.remove(0, end);
    m_position = 0;
    m_state = State::Start;
}

void FrameSplitter::broken(const QString &problem)
{
    // A refused piece stays one piece, for the reason it was refused.
    if (!m_refused)
        m_problem = problem;
    m_chunkLeft = 0;
    m_state = State::Skip;
    m_position = qMin(1, m_buffer.size());
}

void FrameSplitter::refuse(const QString &problem)
{
    m_problem = problem;
    m_refused = true;
}

void FrameSplitter::letGo()
{
    if (m_state == State::Start || m_position == 0)
        return;
    m_buffer.remove(0, qMin(m_position, m_buffer.size()));
    m_position = 0;
    m_scanStart = 0;
}

int FrameSplitter::nextSignature(int from) const
{
    const int size = m_buffer.size();
    if (from >= size)
        return -1;
    const auto *data = reinterpret_cast<const uchar *>(m_buffer.constData());
    const uchar *end = data + size;
    // Both signatures begin with a byte that is rare in text: the next of
    // each is looked for once, not again at every candidate.
    auto next = [end](const uchar *at, uchar byte) {
        const void *found = std::memchr(at, byte, size_t(end - at));
        return found ? static_cast<const uchar *>(found) : end;
    };
    const uchar *png = next(data + from, 0x89);
    const uchar *jpeg = next(data + from, 0xff);
    while (png < end || jpeg < end) {
        const uchar *candidate = qMin(png, jpeg);
        const int left = int(end - candidate);
        const char *bytes = reinterpret_cast<const char *>(candidate);
        if (left >= PngSignatureSize && std::memcmp(bytes, PngSignature, PngSignatureSize) == 0)
            return int(candidate - data);
        if (left >= JpegSignatureSize && std::memcmp(bytes, JpegSignature, JpegSignatureSize) == 0)
            return int(candidate - data);
        // Too close to the end to tell: wait for more.
        if (left < SignatureSize
            && (std::memcmp(bytes, PngSignature, size_t(qMin(left, PngSignatureSize))) == 0
                || std::memcmp(bytes, JpegSignature, size_t(qMin(left, JpegSignatureSize))) == 0))
            return -1;
        if (candidate == png)
            png = next(png + 1, 0x89);
        else
            jpeg = next(jpeg + 1, 0xff);
    }
    return -1;
}
