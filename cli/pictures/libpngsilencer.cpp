#include "libpngsilencer.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#define PELTA_OWN_STANDARD_ERROR
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// Objects alive on this thread.
thread_local int silencers = 0;

#ifdef PELTA_OWN_STANDARD_ERROR
// This thread has written the start of a libpng error line, not its end.
thread_local bool inLibpngLine = false;

// libpng writes the line's text in one call, its end of line in the next.
const char LibpngPrefix[] = "libpng error";

ssize_t writeStandardError(void *, const char *data, size_t size)
{
    const char *start = data;
    size_t left = size;
    if (silencers > 0) {
        if (!inLibpngLine && left >= sizeof LibpngPrefix - 1
            && std::memcmp(start, LibpngPrefix, sizeof LibpngPrefix - 1) == 0)
            inLibpngLine = true;
        if (inLibpngLine) {
            const auto *end = static_cast<const char *>(std::memchr(start, '\n', left));
            if (!end)
                return ssize_t(size);
            inLibpngLine = false;
            left -= size_t(end + 1 - start);
            start = end + 1;
        }
    }
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, start, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        start += written;
        left -= size_t(written);
    }
    return ssize_t(size);
}
#endif

} // namespace

LibpngSilencer::LibpngSilencer()
{
    install();
    ++silencers;
}

LibpngSilencer::~LibpngSilencer()
{
    --silencers;
#ifdef PELTA_OWN_STANDARD_ERROR
    if (silencers == 0)
        inLibpngLine = false;
#endif
}

void LibpngSilencer::install()
{
#ifdef PELTA_OWN_STANDARD_ERROR
    static std::once_flag once;
    std::call_once(once, [] {
        const cookie_io_functions_t functions = {nullptr, writeStandardError, nullptr, nullptr};
        FILE *stream = ::fopencookie(nullptr, "w", functions);
        if (!stream)
            return;
        // Unbuffered as the standard error is, so that every line shows at once.
        std::setvbuf(stream, nullptr, _IONBF, 0);
        std::fflush(stderr);
        stderr = stream;
    });
#endif
}
