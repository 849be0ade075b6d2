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
// Every decoded image is in sRGB: a picture with an embedded colour profile of
// another RGB colour space (Adobe RGB, Display P3, ...) has been converted, and
// is then tagged sRGB (colorSpace()); untagged pictures are taken to be sRGB
// and stay untagged. A profile that cannot be used (damaged, not RGB) is
// ignored: the picture decodes as if it had none. Pictures are never given a
// profile when encoded: JPEGs are written untagged, which every reader takes
// for sRGB.
//
// Bad input never throws or crashes: it gives a DecodedImage with a null image,
// an error code and a sentence for the user. Not even a file far larger than
// any picture can be, nor running out of memory, gets out as an exception. All
// functions may be called from any thread.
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
    FileTooLarge, // more bytes than a picture within the pixel limit can take
                  // (see fileSizeLimit), or too little memory to open it
};

struct DecodedImage {
    QImage image;
    ImageError error = ImageError::None;
    // One English sentence for the user, empty on success: errorMessage(error),
    // except for TooLarge, where it gives the numbers:
    // "The picture is too large: 24.2 megapixels, the limit is 20."
    // (megapixelText(pixels), megapixelText(limit)), or, when a side is over
    // kMaxSide, "The picture is too large: 70000 × 10 pixels, the longest side
    // allowed is 65535."
    QString message;
    // For TooLarge by pixel count: the picture's pixels and the limit it is
    // over, so that a translated sentence can be built with the numbers. Both 0
    // in every other case (a side over kMaxSide among them).
    qint64 pixels = 0;
    qint64 limit = 0;
    // The original file's EXIF block, for copying the camera data into a saved
    // picture (copyExif in Metadata.h): the payload of a JPEG's first APP1
    // "Exif" segment, "Exif\0\0" and the TIFF structure, at most 65533 bytes;
    // for a PNG the same made from its eXIf chunk (left empty when that would
    // not fit a JPEG segment). Empty when the file has none or is of another
    // format; for those copyExif takes the file's own bytes. It still holds the
    // file's orientation, thumbnail and location: copyExif deals with them.
    QByteArray exif;

    explicit operator bool() const { return error == ImageError::None && !image.isNull(); }
};

// A one-sentence English text for the user, e.g. "The file is empty.". For
// TooLarge it is the general "The picture is too large."; DecodedImage::message
// has the sentence with the numbers.
QString errorMessage(ImageError error);

// A pixel count in megapixels as the TooLarge message writes it: rounded up to
// one decimal from 1 megapixel ("24.2", "100"; a trailing ".0" is dropped),
// rounded up to two significant digits below it ("0.75", "0.005"). Rounding up
// means a picture just over a limit in whole tenths of a megapixel never reads
// as equal to it ("24.1 megapixels, the limit is 24."). Digits are in the C
// locale; 0 or less gives "0".
QString megapixelText(qint64 pixels);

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

// The largest file decodeFile and decodeBytes take, derived from pixelLimit()
// (see ImageCodec.cpp for the reasoning); larger ones are FileTooLarge before
// a byte of them is read: about 1.87 GB at the default pixel limit.
qint64 fileSizeLimit();

// Keeps the messages Qt's picture readers log while reading a file (a PNG's
// "libpng warning: iCCP: ...", a damaged colour profile: the categories
// qt.gui.imageio, qt.gui.imageio.* and qt.gui.icc) off the console: decoding
// reports what went wrong as a value. Every other message goes on to the
// handler installed before. With SUNVALE_DEBUG_IMAGEIO=1 in the environment
// nothing is held back. Call it first thing in main; later calls do nothing.
// Not covered: what libpng and libtiff print to stderr themselves, without
// Qt (libpng's errors on a truncated PNG, all of libtiff's messages).
void installQuietImageReading();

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
