// Feeds arbitrary bytes, cut into arbitrary pieces, to the splitter that cuts
// a stream of pictures from a pipe into single pictures, and checks what it
// hands out:
//  - every byte comes out once, in order, as part of a piece;
//  - a PNG piece starts with the signature and ends with an IEND chunk, a
//    JPEG piece starts with a start marker and ends with an end marker;
//  - the pictures found do not depend on how the stream was cut.
//
// The first byte of the input seeds the sizes of the pieces; the rest is the
// stream.

#include "framesplitter.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "fuzz_framesplitter: %s\n", what);
    abort();
}

void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

QList<FrameSplitter::Piece> split(const QByteArray &stream, uint32_t seed)
{
    FrameSplitter splitter;
    QList<FrameSplitter::Piece> pieces;
    FrameSplitter::Piece piece;
    int at = 0;
    while (at < stream.size()) {
        // A small generator is enough to cut anywhere, from one byte on.
        seed = seed * 1103515245u + 12345u;
        const int size = 1 + int((seed >> 16) % 97u);
        splitter.append(stream.mid(at, size));
        at += size;
        while (splitter.takeNext(&piece))
            pieces.append(piece);
    }
    splitter.finish();
    while (splitter.takeNext(&piece))
        pieces.append(piece);
    return pieces;
}

QList<FrameSplitter::Piece> pictures(const QList<FrameSplitter::Piece> &pieces)
{
    QList<FrameSplitter::Piece> found;
    for (const FrameSplitter::Piece &piece : pieces) {
        if (piece.kind != FrameSplitter::Kind::Broken)
            found.append(piece);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t seed = data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const QList<FrameSplitter::Piece> cut = split(stream, seed);
    QByteArray joined;
    for (const FrameSplitter::Piece &piece : cut) {
        check(!piece.bytes.isEmpty(), "an empty piece");
        joined += piece.bytes;
        if (piece.kind == FrameSplitter::Kind::Png) {
            check(piece.bytes.startsWith("\x89PNG\r\n\x1a\n"), "a PNG piece without the signature");
            check(piece.bytes.size() >= 20 && piece.bytes.mid(piece.bytes.size() - 8, 4) == "IEND",
                  "a PNG piece that does not end with IEND");
        } else if (piece.kind == FrameSplitter::Kind::Jpeg) {
            check(piece.bytes.startsWith("\xff\xd8"), "a JPEG piece without a start marker");
            check(piece.bytes.endsWith("\xff\xd9"), "a JPEG piece without an end marker");
        } else {
            check(!piece.problem.isEmpty(), "a broken piece without a reason");
        }
    }
    check(joined == stream, "the pieces are not the stream");

    // The same stream in one piece finds the same pictures.
    FrameSplitter whole;
    whole.append(stream);
    whole.finish();
    QList<FrameSplitter::Piece> wholePieces;
    FrameSplitter::Piece piece;
    while (whole.takeNext(&piece))
        wholePieces.append(piece);
    const QList<FrameSplitter::Piece> a = pictures(cut);
    const QList<FrameSplitter::Piece> b = pictures(wholePieces);
    check(a.size() == b.size(), "the number of pictures depends on the cuts");
    for (int i = 0; i < a.size(); ++i)
        check(a.at(i).kind == b.at(i).kind && a.at(i).bytes == b.at(i).bytes,
              "the pictures depend on the cuts");
    return 0;
}
