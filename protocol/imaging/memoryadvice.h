#ifndef MEMORYADVICE_H
#define MEMORYADVICE_H

#include <cstddef>

// Memory that a picture is about to be decoded into, every byte of it. Each
// page of fresh memory costs a fault the first time it is written, and a
// 12-megapixel photo takes 48 MB: where the system offers it (Linux), large
// pages are asked for, so that a few dozen faults do instead of thousands,
// and a picture of moderate size has its pages made in one go. Elsewhere,
// and where the system declines, nothing changes.
namespace MemoryAdvice {

void aboutToWriteWhole(void *data, std::size_t size);

} // namespace MemoryAdvice

#endif // MEMORYADVICE_H
