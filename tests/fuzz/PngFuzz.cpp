// The plain-PNG decoder against Qt's reader: whatever it accepts must decode
// to exactly Qt's pixels and resolution, and the quick look at a file's first
// bytes must never turn away a file the decoder takes.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/PngDecoder.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
// Small enough that a hostile header cannot make each run slow.
constexpr qint64 kMaxPixels = 1 << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    const qsizetype n = qsizetype(size);
    const bool looks = imageio::looksLikePlainPng(bytes, n, kMaxPixels);
    const std::optional<QImage> ours = imageio::decodePlainPng(bytes, n, kMaxPixels);
    if (!ours)
        return 0;

    // decodeFile asks looksLikePlainPng about the first bytes only.
    fuzz::check(looks, "decodePlainPng took a file looksLikePlainPng turns away");
    for (qsizetype prefix : {qsizetype(33), n / 2, n - 1}) {
        if (prefix > 0 && prefix < n)
            fuzz::check(imageio::looksLikePlainPng(bytes, prefix, kMaxPixels),
                        "looksLikePlainPng turns away the start of a file decodePlainPng takes");
    }

    fuzz::check(!ours->isNull(), "decodePlainPng gave a null image");
    fuzz::check(ours->format() == QImage::Format_RGBX8888 || ours->format() == QImage::Format_RGBA8888,
                "decodePlainPng gave an unexpected format");

    const QImage qt = QImage::fromData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), n), "PNG");
    fuzz::check(!qt.isNull(), "decodePlainPng took a file Qt's reader refuses");
    const QImage same = qt.convertToFormat(ours->format());
    fuzz::check(same.size() == ours->size(), "size differs from Qt's decode");
    const qsizetype rowBytes = qsizetype(ours->width()) * 4;
    for (int y = 0; y < ours->height(); ++y) {
        if (std::memcmp(same.constScanLine(y), ours->constScanLine(y), size_t(rowBytes)) != 0)
            fuzz::fail("pixels differ from Qt's decode");
    }
    fuzz::check(same.dotsPerMeterX() == ours->dotsPerMeterX() && same.dotsPerMeterY() == ours->dotsPerMeterY(),
                "resolution differs from Qt's decode");
    return 0;
}
