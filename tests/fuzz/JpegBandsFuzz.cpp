// The band decoder against a decode in one piece: whenever it takes a stream,
// TurboJPEG must take the whole stream too and give the same pixels.
#include "tests/fuzz/FuzzJpeg.h"
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/JpegBands.h"

#include <QImage>


#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kMaxPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    const fuzz::Decompressor d;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (size == 0
        || tjDecompressHeader3(d.tj, bytes, static_cast<unsigned long>(size), &width, &height, &subsampling,
                               &colorspace)
            != 0
        || width <= 0 || height <= 0 || qint64(width) * height > kMaxPixels) {
        return 0;
    }
    // As decodeJpeg asks for it.
    const int pixelFormat = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? TJPF_CMYK : TJPF_RGBX;
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    // The number of workers varies with the input, so bands of several
    // intervals and bands of one both come up.
    const int threads = 2 + int(size % 5);

    QImage bands(width, height, QImage::Format_RGBX8888);
    if (bands.isNull())
        return 0;
    if (!imageio::decodeInBands(bytes, qsizetype(size), bands, pixelFormat, flags, threads))
        return 0;

    QImage whole(width, height, QImage::Format_RGBX8888);
    if (whole.isNull())
        return 0;
    // Known leniency: bytes between the end of an interval's data and its
    // restart marker draw a warning in one piece (an error for decodeJpeg),
    // but none where a band ends, since libjpeg does not count such bytes
    // before the end-of-image marker. Such a stream must still decode in one
    // piece, with nothing worse than a warning, to the same pixels.
    const fuzz::Decompressor whole1;
    if (tjDecompress2(whole1.tj, bytes, static_cast<unsigned long>(size), whole.bits(), width,
                      int(whole.bytesPerLine()), height, pixelFormat, flags)
        != 0) {
        const fuzz::Decompressor whole2;
        const bool decoded = tjDecompress2(whole2.tj, bytes, static_cast<unsigned long>(size), whole.bits(), width,
                                           int(whole.bytesPerLine()), height, pixelFormat, flags & ~TJFLAG_STOPONWARNING)
                                 == 0
                             || tjGetErrorCode(whole2.tj) == TJERR_WARNING;
        fuzz::check(decoded, "the bands decoded a stream TurboJPEG refuses in one piece");
    }
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(bands.constScanLine(y), whole.constScanLine(y), size_t(width) * 4) != 0)
            fuzz::fail("the bands' pixels differ from the decode in one piece");
    }
    return 0;
}
