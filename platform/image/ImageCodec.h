#pragma once
// Decoding and encoding of the app's pictures.
//
// Every decoded image is upright: the EXIF orientation of the file has been
// applied to the pixels, and nothing downstream needs to look at it again.
// Opaque pictures come back as QImage::Format_RGBX8888 (the filter pipeline's
// frame format, so no conversion follows); pictures with any pixel that is not
// fully opaque come back as QImage::Format_RGBA8888 (straight, not
// premultiplied, alpha). JPEG is always opaque. The device pixel ratio is 1.
//
// Bad input never throws or crashes: it gives a DecodedImage with a null image,
// an error code and a sentence for the user. All functions may be called from
// any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace imageio {

enum class ImageError {
    None,
    Missing,     // no file at the path
    Unreadable,  // the file exists but cannot be opened or read
    Empty,       // zero bytes, or a null image given to an encoder
    NotAnImage,  // not a format we can read
    Corrupt,     // a picture format, but damaged, truncated or with impossible dimensions
    TooLarge,    // over the pixel limit or wider/taller than 65535 pixels
    WriteFailed, // encoding or writing the file failed
};

struct DecodedImage {
    QImage image;
    ImageError error = ImageError::None;
    QString message; // empty on success

    explicit operator bool() const { return error == ImageError::None && !image.isNull(); }
};

// A one-sentence English text for the user, e.g. "The file is empty."
// (TooLarge has a more precise text in DecodedImage::message.)
QString errorMessage(ImageError error);

// Decodes a file, choosing the decoder from its content, not its name: JPEG
// (FFD8 signature) through TurboJPEG, plain 8-bit RGB and RGBA PNGs through our
// own decoder (see PngDecoder.h), everything else through Qt's readers.
// Any warning from the JPEG decoder (a truncated or damaged stream) is an
// error, never a grey-filled picture. Large JPEGs with restart markers at whole
// MCU rows (such as our own) are decoded in bands on several threads.
DecodedImage decodeFile(const QString& path);
DecodedImage decodeBytes(const QByteArray& bytes);

// The upright size (orientation applied) read from the header only, or nothing
// when the file is missing, not a picture, or has no readable header.
std::optional<QSize> peekSize(const QString& path);

// Largest number of pixels a decoder accepts; checked from the header before
// any pixel is decoded. Default 100 000 000. Values below 1 are taken as 1.
void setPixelLimit(qint64 pixels);
qint64 pixelLimit();

// The longest side any decoder accepts.
constexpr int kMaxSide = 65535;

// Baseline JPEG of the image's RGB (alpha is dropped, colours are taken as
// they are, premultiplied formats are unpremultiplied first). Quality 1..100,
// clamped; from 90 up chroma is kept at full resolution (4:4:4), below it is
// halved both ways (4:2:0). Grayscale8 images give a grayscale JPEG. Large
// images are encoded in horizontal strips on several threads; the result is one
// ordinary baseline JPEG with restart markers. Returns an empty array on failure.
QByteArray encodeJpeg(const QImage& image, int quality = 100);

// encodeJpeg, then storage::writeFileAtomically. Empty for a null image,
// WriteFailed when encoding or writing fails (the file at `path` is then left
// as it was).
ImageError saveJpeg(const QImage& image, const QString& path, int quality = 100);

} // namespace imageio
