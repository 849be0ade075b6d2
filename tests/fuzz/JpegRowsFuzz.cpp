// The row decoder against the decode of the whole file: whenever it takes a
// file and reads it to the end without damage, decodeFile must take the file
// too and give the same pixels, cut to the same square.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/image/ImageCodec.h"
#include "platform/image/JpegRowDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 kPixelLimit = 1 << 20;

std::unique_ptr<fuzz::ScratchFile> gFile;

// The centred square as the export cuts it.
QImage centredSquare(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQt();
    imageio::setPixelLimit(kPixelLimit);
    gFile = std::make_unique<fuzz::ScratchFile>(QStringLiteral("input.jpg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = gFile->write(data, size);

    const bool crop = size % 2 == 1;
    std::unique_ptr<imageio::JpegRowDecoder> rows = imageio::JpegRowDecoder::open(path, crop);
    if (!rows)
        return 0;
    const QSize s = rows->size();
    fuzz::check(s.width() > 0 && s.height() > 0, "a row decoder of no size");
    if (qint64(s.width()) * s.height() > kPixelLimit)
        return 0;
    if (crop)
        fuzz::check(s.width() == s.height(), "a cut that is not square");

    QImage streamed(s, QImage::Format_RGBX8888);
    // Rows in uneven runs, as the bands of a render ask for them.
    const int run = 1 + int(size % 23);
    bool sound = true;
    for (int y = 0; y < s.height() && sound; y += run) {
        const int n = std::min(run, s.height() - y);
        sound = rows->readRows(streamed.scanLine(y), streamed.bytesPerLine(), n);
    }
    if (sound)
        sound = rows->finish();
    if (!sound) {
        fuzz::check(!rows->error().isEmpty(), "damage without a message");
        return 0;
    }

    const imageio::DecodedImage whole = imageio::decodeFile(path);
    fuzz::check(bool(whole), "the rows were read but the whole file is refused");
    const QImage expected = (crop ? centredSquare(whole.image) : whole.image).convertToFormat(QImage::Format_RGBX8888);
    fuzz::check(expected.size() == s, "the rows have another size than the whole decode");
    for (int y = 0; y < s.height(); ++y)
        fuzz::check(std::memcmp(expected.constScanLine(y), streamed.constScanLine(y), size_t(s.width()) * 4) == 0,
                    "the rows differ from the whole decode");
    return 0;
}
