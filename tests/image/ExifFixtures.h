#pragma once
// Camera EXIF written and read with the metadata library, for the tests of
// copying it into saved pictures.
#include <QByteArray>
#include <QString>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <map>
#include <string>

namespace exiffixtures {

// What a phone camera writes: the make, model and lens, the time, the exposure,
// the place, the turn the viewer is to apply, a colour space the library
// leaves open, and a thumbnail.
inline Exiv2::ExifData cameraExif(const QByteArray& thumbnailJpeg)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fruitco";
    exif["Exif.Image.Model"] = "Pocket 7";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.DateTime"] = "2023:06:01 12:00:05";
    exif["Exif.Photo.DateTimeOriginal"] = "2023:06:01 11:58:42";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
    exif["Exif.Photo.LensModel"] = "Pocket 7 back camera 4.1mm f/1.8";
    exif["Exif.Photo.ColorSpace"] = uint16_t(65535);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(3264);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(2448);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "51/1 30/1 2634/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    exif["Exif.GPSInfo.GPSLongitude"] = "0/1 7/1 3960/100";
    if (!thumbnailJpeg.isEmpty()) {
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnailJpeg.constData()),
                                                long(thumbnailJpeg.size()));
    }
    return exif;
}

// `jpeg` with `exif` written into it by the library.
inline QByteArray withLibraryExif(const QByteArray& jpeg, const Exiv2::ExifData& exif)
{
    Exiv2::Image::AutoPtr image
        = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const Exiv2::DataBuf buf = io.read(io.size());
    io.close();
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), qsizetype(buf.size_));
}

// The EXIF as a TIFF structure (the body of a PNG eXIf chunk).
inline QByteArray tiffOf(const Exiv2::ExifData& exif)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

struct ReadBack {
    std::map<std::string, std::string> values; // key: value as text
    bool hasThumbnail = false;
    bool valid = false;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string operator[](const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    bool hasGroup(const std::string& prefix) const
    {
        for (const auto& [key, value] : values) {
            if (key.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
};

// The EXIF of a JPEG as the library reads it back.
inline ReadBack readBack(const QByteArray& jpeg)
{
    ReadBack r;
    try {
        Exiv2::Image::AutoPtr image
            = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        for (const Exiv2::Exifdatum& d : exif)
            r.values[d.key()] = d.toString();
        r.hasThumbnail = Exiv2::ExifThumbC(exif).copy().size_ > 0;
        r.valid = true;
    } catch (...) {
    }
    return r;
}

} // namespace exiffixtures

#pragma GCC diagnostic pop
