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

QImage allocateLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (bytes < kHugePage || depth % 8 != 0)
        return QImage(size, format);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        return QImage(size, format);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format, releaseAligned,
                 memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

} // namespace imageio
