#pragma once
// Pictures of several megabytes backed by huge pages where the system offers them:
// touching a fresh 36 MB picture otherwise costs nine thousand page faults, which on
// a full-resolution photo is a good part of decoding it.
#include <QImage>
#include <QSize>

#include <cstddef>

namespace imageio {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// `bytes` (a multiple of kHugePageBytes) aligned to a huge page and advised to use
// huge pages; release it with std::free. Null when the memory cannot be had.
void* allocateHugePages(std::size_t bytes);

// A new, uninitialised image; an ordinary QImage below 2 MB or when the aligned
// allocation fails. Null when the size is empty or the memory cannot be had.
QImage allocateLargeImage(QSize size, QImage::Format format);

} // namespace imageio
