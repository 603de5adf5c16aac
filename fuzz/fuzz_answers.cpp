// Feeds arbitrary bytes, cut into arbitrary pieces, to the session's answer
// reader, the way the serial port hands them over, and holds what the session
// makes of them against a plain byte-by-byte line splitter. Lines past the
// reader's real bound (64 KiB) take long repeated input; fuzz_answerreader
// covers the same code quickly with short lines.
//
// The input is a list of records, each starting with one control byte:
//   0x00-0x7F  a piece of that many bytes (0 to 127), handed over in one call;
//   0x80-0xBF  a piece of (c & 0x1F) + 1 bytes repeated 16 * (next byte + 1)
//              times, in one call, or one call per repeat when c & 0x20:
//              long lines without a line feed at little input;
//   0xC0-0xFF  closes the port while the (c & 0x3F)-th answer from now is
//              handed on (0: at once), as a listener may.

#include "fuzzsupport.h"
#include "sessionfeeder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Past this many bytes in one input the rest is left out: enough for several
// thrown-away lines, and quick enough for many runs a second.
constexpr int MaxFedBytes = 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::setUp("fuzz_answers");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *input = reinterpret_cast<const char *>(data);
    SessionFeeder feeder;

    size_t at = 0;
    while (at < size && feeder.fedBytes() < MaxFedBytes) {
        const uchar control = uchar(input[at++]);
        if (control < 0x80) {
            const size_t length = qMin<size_t>(control, size - at);
            feeder.feed(QByteArray(input + at, int(length)));
            at += length;
        } else if (control < 0xC0) {
            const size_t length = qMin<size_t>((control & 0x1F) + 1, size - at);
            const QByteArray piece(input + at, int(length));
            at += length;
            const int repeats = 16 * (1 + (at < size ? uchar(input[at++]) : 0));
            if (control & 0x20) {
                for (int i = 0; i < repeats && feeder.fedBytes() < MaxFedBytes; ++i)
                    feeder.feed(piece);
            } else {
                feeder.feed(piece.repeated(repeats));
            }
        } else if ((control & 0x3F) == 0) {
            feeder.close();
        } else {
            feeder.closeAtAnswer((control & 0x3F) - 1);
        }
    }

    feeder.finish();
    return 0;
}
