#include "platform/image/Metadata.h"

#include "platform/image/JpegHeader.h"

#include <QtGlobal>

// The metadata library's 0.27 interface hands out std::auto_ptr, which C++20
// marks deprecated; that is its business, not a warning about this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cstring>
#include <mutex>
#include <string>

namespace imageio {
namespace {

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XMP toolkit must be set up before threads use the library.
        Exiv2::XmpParser::initialize();
        if (!qEnvironmentVariableIsSet("SUNVALE_DEBUG_IMAGEIO"))
            Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype length)
{
    return bytes.size() >= length && std::memcmp(bytes.constData(), prefix, size_t(length)) == 0;
}

const Exiv2::byte* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const Exiv2::byte*>(bytes.constData());
}

Exiv2::ExifData readExif(const QByteArray& original)
{
    Exiv2::ExifData exif;
    if (startsWith(original, "Exif\0\0", 6)) {
        Exiv2::ExifParser::decode(exif, bytesOf(original) + 6, uint32_t(original.size() - 6));
    } else if (startsWith(original, "II*\0", 4) && original.size() <= 0xFFFF) {
        // A bare TIFF structure, as in a PNG's eXIf chunk; a TIFF file is larger
        // and goes to the library's TIFF reader below.
        Exiv2::ExifParser::decode(exif, bytesOf(original), uint32_t(original.size()));
    } else if (startsWith(original, "MM\0*", 4) && original.size() <= 0xFFFF) {
        Exiv2::ExifParser::decode(exif, bytesOf(original), uint32_t(original.size()));
    } else {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytesOf(original), long(original.size()));
        if (!image.get())
            return {};
        image->readMetadata();
        exif = image->exifData();
    }
    return exif;
}

bool isPreviewOrThumbnail(const Exiv2::Exifdatum& datum)
{
    const std::string group = datum.groupName();
    const std::string tag = datum.tagName();
    // IFD1 (the thumbnail), further IFDs and sub-images of raw and TIFF files,
    // and the preview images of maker notes (NikonPreview, Olympus
    // ThumbnailImage, OlympusCs PreviewImageStart, Pentax PreviewOffset, ...).
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || (group.rfind("Image", 0) == 0 && group != "Image")
        || group.find("Preview") != std::string::npos || tag.find("Preview") != std::string::npos
        || tag.find("Thumbnail") != std::string::npos;
}

bool isLocation(const Exiv2::Exifdatum& datum)
{
    return datum.groupName() == "GPSInfo" || datum.key() == "Exif.Image.GPSTag";
}

// What describes the file rather than the photo: a TIFF original's strips and
// tiles and its pixel layout, and a colour profile that no longer applies.
bool isFileStructure(const Exiv2::Exifdatum& datum)
{
    static const char* const keys[] = {
        "Exif.Image.NewSubfileType",    "Exif.Image.SubfileType",        "Exif.Image.ImageWidth",
        "Exif.Image.ImageLength",       "Exif.Image.BitsPerSample",      "Exif.Image.Compression",
        "Exif.Image.PhotometricInterpretation", "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel",
        "Exif.Image.RowsPerStrip",      "Exif.Image.StripByteCounts",    "Exif.Image.PlanarConfiguration",
        "Exif.Image.TileWidth",         "Exif.Image.TileLength",         "Exif.Image.TileOffsets",
        "Exif.Image.TileByteCounts",    "Exif.Image.SubIFDs",            "Exif.Image.JPEGInterchangeFormat",
        "Exif.Image.JPEGInterchangeFormatLength", "Exif.Image.InterColorProfile",
    };
    const std::string key = datum.key();
    for (const char* k : keys) {
        if (key == k)
            return true;
    }
    return false;
}

// False when nothing of the original is left to copy.
bool prepareForSavedPicture(Exiv2::ExifData& exif, bool keepLocation, const JpegHeader& target)
{
    for (auto it = exif.begin(); it != exif.end();) {
        // Entries the library could not read in full (their values lay past the
        // end of a damaged block) come out empty.
        if (it->count() == 0 || isPreviewOrThumbnail(*it) || isFileStructure(*it)
            || (!keepLocation && isLocation(*it)))
            it = exif.erase(it);
        else
            ++it;
    }
    if (exif.empty())
        return false;
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.ColorSpace"] = uint16_t(1); // sRGB
    // "R03" would announce the Adobe RGB option file.
    auto interop = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
    if (interop != exif.end())
        interop->setValue("R98");
    if (target.hasFrame) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(target.width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(target.height);
    }
    return true;
}

bool copyExifUnguarded(const QByteArray& original, QByteArray& jpeg, bool keepLocation)
{
    const JpegHeader target = scanJpegHeader(reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size());
    if (!target.hasFrame || original.isEmpty())
        return false;
    initialiseLibrary();
    Exiv2::ExifData exif = readExif(original);
    if (!prepareForSavedPicture(exif, keepLocation, target))
        return false;

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytesOf(jpeg), long(jpeg.size()));
    if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
        return false;
    image->readMetadata();
    image->setExifData(exif);
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0)
        return false;
    const long size = io.size();
    const Exiv2::DataBuf written = io.read(size);
    io.close();
    if (written.size_ != size || size < 4)
        return false;
    QByteArray result(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
    if (!hasJpegSignature(reinterpret_cast<const uchar*>(result.constData()), result.size()))
        return false;
    jpeg = std::move(result);
    return true;
}

QByteArray readExifBlockUnguarded(const QString& path)
{
    initialiseLibrary();
    const QByteArray name = path.toLocal8Bit();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(name.constData(), size_t(name.size())), false);
    if (!image.get())
        return {};
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    for (auto it = exif.begin(); it != exif.end();)
        it = isPreviewOrThumbnail(*it) ? exif.erase(it) : std::next(it);
    if (exif.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    constexpr size_t kLargestSegmentTiff = 65533 - 6;
    if (blob.empty() || blob.size() > kLargestSegmentTiff)
        return {};
    return QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

} // namespace

QByteArray readExifBlock(const QString& path)
{
    if (path.isEmpty())
        return {};
    try {
        return readExifBlockUnguarded(path);
    } catch (...) {
        return {};
    }
}

bool copyExif(const QByteArray& original, QByteArray& jpeg, bool keepLocation)
{
    // The library reports every problem with an exception, not all of them
    // derived from std::exception.
    try {
        return copyExifUnguarded(original, jpeg, keepLocation);
    } catch (...) {
        return false;
    }
}

} // namespace imageio

#pragma GCC diagnostic pop
