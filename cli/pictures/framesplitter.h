#ifndef FRAMESPLITTER_H
#define FRAMESPLITTER_H

#include <QByteArray>
#include <QList>
#include <QString>

// Splits a stream of pictures written one after another (PNG and JPEG files,
// as "ffmpeg -f image2pipe" writes them) into one picture each, by their own
// structure: a PNG runs from its signature through its chunks to IEND, a JPEG
// from its start marker through its segments and scans to its end marker.
//
// Bytes that are no picture, and pictures that are damaged or cut short, come
// out as broken pieces, so that the pictures after them still come out
// whole: after a broken piece the splitter carries on at the next signature.
// So does a JPEG whose scans hold too few bytes for the pixels its header
// declares: decoded, it would come out grey where its data is missing.
//
// A piece larger than MaxPieceBytes is refused, and its bytes are let go as
// they come: it is followed through its own structure (a PNG's chunks, a
// JPEG's segments and scans) to its end where that can be found, and comes
// out as one broken piece without its bytes.
class FrameSplitter
{
public:
    enum class Kind { Png, Jpeg, Broken };

    struct Piece
    {
        Kind kind = Kind::Broken;
        QByteArray bytes; // empty for a piece refused as too large
        QString problem;  // for a broken piece: what is wrong with it
    };

    // A picture (or a run of bytes that are none) larger than this is broken.
    static constexpr int MaxPieceBytes = 64 * 1024 * 1024;

    // With another limit, for a single picture already in memory.
    explicit FrameSplitter(int maxPieceBytes = MaxPieceBytes);

    // More bytes of the stream.
    void append(const QByteArray &bytes);
    // The end of the stream: what is left over becomes a broken piece.
    void finish();

    // The next complete piece, in stream order; false when none is ready.
    bool takeNext(Piece *piece);

    // Bytes taken in that are not part of a piece handed out yet.
    qint64 bufferedBytes() const { return m_buffer.size(); }

private:
    enum class State {
        Start,    // at the beginning of a piece
        Png,      // at a chunk of a PNG
        Jpeg,     // at a marker of a JPEG
        JpegScan, // in the entropy-coded data of a JPEG
        Skip,     // in bytes that belong to no picture, up to the next signature
    };

    void split();
    bool startPiece();
    bool pngChunk();
    bool jpegMarker();
    bool jpegScan();
    bool skip();
    // The piece from the start up to `end` (exclusive) is done.
    void emitPiece(Kind kind, int end, const QString &problem = QString());
    // The piece is broken: skip to the next signature.
    void broken(const QString &problem);
    // The piece is too large: its bytes are let go from now on.
    void refuse(const QString &problem);
    QString tooLarge() const;
    // Lets go of the bytes understood so far of a refused piece.
    void letGo();
    // Reads a JPEG frame header: how many 8 x 8 blocks its pixels take.
    void jpegFrameHeader(uchar code, int start, int length);
    // Where the next PNG or JPEG signature starts at or after `from`; -1 when
    // none is in the buffer yet.
    int nextSignature(int from) const;

    int m_maxPieceBytes;
    QByteArray m_buffer; // from the start of the current piece
    int m_position = 0;  // how far the current piece is understood
    State m_state = State::Start;
    QString m_problem;   // why the bytes being skipped are broken
    bool m_refused = false;   // the piece is too large: its bytes are let go
    qint64 m_chunkLeft = 0;   // of a refused PNG: bytes of the current chunk still to let go
    qint64 m_jpegBlocks = 0;  // blocks the JPEG's frame header declares; 0 when not known
    int m_jpegWidth = 0;
    int m_jpegHeight = 0;
    qint64 m_scanBytes = 0;   // bytes of the JPEG's scans so far
    int m_scanStart = 0;      // where the current scan's data starts
    bool m_finished = false;
    QList<Piece> m_ready;
};

#endif // FRAMESPLITTER_H
