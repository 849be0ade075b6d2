// The JPEG marker scan: every read stays in bounds, and where TurboJPEG reads
// a frame header too, both give the same size (decodeFile refuses oversized
// JPEGs from the scan before TurboJPEG sees them).
#include "tests/fuzz/FuzzJpeg.h"
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/JpegHeader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    const qsizetype n = qsizetype(size);
    const imageio::JpegHeader h = imageio::scanJpegHeader(bytes, n);
    fuzz::check(h.orientation >= 1 && h.orientation <= 8, "orientation out of 1..8");
    fuzz::check(h.width >= 0 && h.width <= 0xFFFF && h.height >= 0 && h.height <= 0xFFFF, "size out of 16 bits");
    if (!h.hasFrame) {
        fuzz::check(h.width == 0 && h.height == 0, "a size without a frame header");
        return 0;
    }
    fuzz::check(imageio::hasJpegSignature(bytes, n), "a frame header without the JPEG signature");

    const fuzz::Decompressor d;
    // A stream of tables only (as TurboJPEG reads one that ends before any
    // frame header) comes back as a success with a size of 0.
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (size > 0
        && tjDecompressHeader3(d.tj, bytes, static_cast<unsigned long>(size), &width, &height, &subsampling,
                               &colorspace)
            == 0
        && width > 0 && height > 0) {
        fuzz::check(width == h.width && height == h.height, "the scan and TurboJPEG read different frame sizes");
    }
    return 0;
}
