// The decode entry points on any bytes, with a low pixel limit: decodeBytes
// always, and decodeFile and peekSize on the same bytes written to a file
// (which read a first part of the file before the rest). No crash, and every
// answer is well-formed: a picture in the frame formats within the limits, or
// an error with a message.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/ImageCodec.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace {

constexpr qint64 kPixelLimit = 4'000'000;
// How much decodeFile and peekSize read before the rest of a file.
constexpr qsizetype kFirstRead = 256 * 1024;

std::unique_ptr<fuzz::ScratchFile> gFile;

void checkResult(const imageio::DecodedImage& d)
{
    if (d.error != imageio::ImageError::None) {
        fuzz::check(d.image.isNull(), "an error with an image");
        fuzz::check(!d.message.isEmpty(), "an error without a message");
        return;
    }
    fuzz::check(!d.image.isNull(), "no error and no image");
    fuzz::check(d.message.isEmpty(), "a message without an error");
    fuzz::check(d.image.format() == QImage::Format_RGBX8888 || d.image.format() == QImage::Format_RGBA8888,
                "an image not in a frame format");
    fuzz::check(qint64(d.image.width()) * d.image.height() <= kPixelLimit, "an image over the pixel limit");
    fuzz::check(d.image.width() <= imageio::kMaxSide && d.image.height() <= imageio::kMaxSide,
                "an image over the longest side");
    fuzz::check(d.image.devicePixelRatio() == 1.0, "a device pixel ratio other than 1");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQt();
    imageio::setPixelLimit(kPixelLimit);
    gFile = std::make_unique<fuzz::ScratchFile>(QStringLiteral("input"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const imageio::DecodedImage fromBytes = imageio::decodeBytes(bytes);
    checkResult(fromBytes);
    if (size == 0)
        fuzz::check(fromBytes.error == imageio::ImageError::Empty, "no bytes, yet not Empty");

    const QString& path = gFile->write(data, size);
    const imageio::DecodedImage fromFile = imageio::decodeFile(path);
    checkResult(fromFile);
    const std::optional<QSize> peeked = imageio::peekSize(path);
    // A file the first read takes whole: the header gives the decoded size.
    const bool jpegOrPng = bytes.startsWith("\xff\xd8") || bytes.startsWith("\x89PNG\r\n\x1a\n");
    if (peeked && fromFile && jpegOrPng && bytes.size() <= kFirstRead)
        fuzz::check(*peeked == fromFile.image.size(), "peekSize differs from the decoded size");
    return 0;
}
