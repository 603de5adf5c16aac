#include "memoryadvice.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace MemoryAdvice {

void aboutToWriteWhole(void *data, std::size_t size)
{
#if defined(Q_OS_LINUX)
    // The advice takes whole pages; large pages (2 MiB) are given only for
    // whole ones inside the range.
    constexpr std::uintptr_t Page = 4096;
    constexpr std::uintptr_t LargePage = 2 * 1024 * 1024;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(Page - 1);
    if (end <= begin)
        return;
#if defined(MADV_HUGEPAGE)
    if (end - begin >= LargePage)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    // The pages made at once, up to a bound, so that a damaged file whose
    // header claims a large picture costs no more than that; past it, only
    // the small pages at either end, the large ones come one by one.
    auto populate = [](std::uintptr_t from, std::uintptr_t to) {
        if (to > from)
            ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    };
    if (end - begin <= 8 * LargePage) {
        populate(begin, end);
    } else {
        populate(begin, (begin + LargePage - 1) & ~(LargePage - 1));
        populate(end & ~(LargePage - 1), end);
    }
#endif
#else
    Q_UNUSED(data)
    Q_UNUSED(size)
#endif
}

} // namespace MemoryAdvice
