/*
 * Places large pictures in 2 MB-aligned memory that the QImage frees through releaseAligned, and
 * falls back to an ordinary QImage otherwise.
 */
#include "platform/image/LargeImage.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imageio {

namespace {

void releaseAligned(void* memory)
{
    std::free(memory);
}

} // namespace

void* allocateHugePages(std::size_t bytes)
{
    void* memory = std::aligned_alloc(kHugePageBytes, bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (memory)
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

QImage allocateLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits make 120 bits, so 16 bytes.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < kHugePageBytes || depth % 8 != 0)
        return QImage(size, format);
    // The size must be a multiple of the alignment: 5,000,000 bytes become 6,291,456.
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* memory = allocateHugePages(rounded);
    if (!memory)
        return QImage(size, format);
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format, releaseAligned,
                 memory);
    // A null image has not taken over the buffer, so releaseAligned will not run for it.
    if (image.isNull())
        std::free(memory);
    return image;
}

} // namespace imageio
