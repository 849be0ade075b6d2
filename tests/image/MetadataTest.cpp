// The original photo's camera data in saved pictures.
#include "platform/image/ImageCodec.h"
#include "platform/image/Metadata.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"
#include "tests/image/ExifFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace codecfixtures;
using exiffixtures::readBack;

namespace {

// The camera's stand-alone file: a picture stored as 96x64 with an EXIF block that holds its own
// 40x30 JPEG thumbnail. The block carries orientation 6, so a decoder that honours it shows 64x96.
QByteArray cameraJpeg()
{
    const QByteArray thumbnail = imageio::encodeJpeg(uprightPicture(40, 30), 80);
    return exiffixtures::withLibraryExif(imageio::encodeJpeg(uprightPicture(96, 64), 90),
                                         exiffixtures::cameraExif(thumbnail));
}

// Gives the path of the new file, or an empty string when it can't be opened or is written short.
// The QFile closes as the function returns, so the bytes are on disk before a caller opens the
// path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(testsupport::scratch().filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// A TIFF file with the camera's EXIF, written by Qt and tagged by the library.
QString cameraTiff()
{
    const QString path = writeFile("camera.tif", testsupport::encoded(uprightPicture(48, 32), "TIFF"));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    // The TIFF's own tags have to be read first. In a TIFF they share a directory with the
    // camera's tags, so the camera's are added to a copy of them and the whole set is written
    // back.
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    for (const Exiv2::Exifdatum& d : exiffixtures::cameraExif({}))
        exif.add(d);
    image->setExifData(exif);
    image->writeMetadata();
    return path;
}

// Holds only for a 120x80 target saved without the location; the source's name is printed with
// each failure.
void expectCameraDataOfSavedPicture(const exiffixtures::ReadBack& out, const char* source)
{
    // In a helper an ASSERT leaves only the helper, so the calling loop goes on with its decode
    // check.
    ASSERT_TRUE(out.valid) << source;
    EXPECT_EQ(out["Exif.Image.Make"], "Fruitco") << source;
    EXPECT_EQ(out["Exif.Image.Model"], "Pocket 7") << source;
    EXPECT_EQ(out["Exif.Image.DateTime"], "2023:06:01 12:00:05") << source;
    EXPECT_EQ(out["Exif.Photo.DateTimeOriginal"], "2023:06:01 11:58:42") << source;
    EXPECT_EQ(out["Exif.Photo.ExposureTime"], "1/250") << source;
    EXPECT_EQ(out["Exif.Photo.FNumber"], "18/10") << source;
    EXPECT_EQ(out["Exif.Photo.LensModel"], "Pocket 7 back camera 4.1mm f/1.8") << source;
    // What no longer applies to the saved picture.
    EXPECT_EQ(out["Exif.Image.Orientation"], "1") << source;
    // In EXIF, 1 means sRGB.
    EXPECT_EQ(out["Exif.Photo.ColorSpace"], "1") << source;
    // The size of the saved picture, not the 96x64 of the camera's.
    EXPECT_EQ(out["Exif.Photo.PixelXDimension"], "120") << source;
    EXPECT_EQ(out["Exif.Photo.PixelYDimension"], "80") << source;
    EXPECT_FALSE(out.hasThumbnail) << source;
    EXPECT_FALSE(out.hasGroup("Exif.Thumbnail.")) << source;
    EXPECT_FALSE(out.hasGroup("Exif.GPSInfo.")) << source;
    // This tag is the pointer to the GPS directory, so it has to go when the directory goes.
    EXPECT_FALSE(out.has("Exif.Image.GPSTag")) << source;
    // A TIFF source has this tag for its own 48-pixel width, which would be wrong for the saved
    // picture.
    EXPECT_FALSE(out.has("Exif.Image.ImageWidth")) << source;
}

TEST(CopyExif, CameraDataIsKeptAndWhatNoLongerAppliesIsChanged)
{
    const QByteArray camera = cameraJpeg();
    const imageio::DecodedImage decoded = imageio::decodeBytes(camera);
    ASSERT_TRUE(decoded);
    // The decoder's block is the JPEG's APP1 payload as it stands.
    ASSERT_TRUE(decoded.exif.startsWith(QByteArray("Exif\0\0", 6)));
    EXPECT_GE(camera.indexOf(decoded.exif), 0);
    EXPECT_EQ(decoded.image.size(), QSize(64, 96)) << "orientation 6 was applied";

    const QByteArray png = testsupport::encoded(uprightPicture(30, 20), "PNG");
    // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, so cutting at 33 puts the eXIf
    // chunk right after IHDR. PNG wants the bare TIFF structure there, without the JPEG's Exif
    // prefix.
    const QByteArray pngWithExif
        = png.left(33) + pngChunk("eXIf", exiffixtures::tiffOf(exiffixtures::cameraExif({}))) + png.mid(33);
    const imageio::DecodedImage pngDecoded = imageio::decodeBytes(pngWithExif);
    ASSERT_TRUE(pngDecoded);

    struct Source {
        const char* name;
        QByteArray original;
    };
    // copyExif takes either a whole picture file or a bare EXIF block as its original, and each
    // form must give the same result.
    const Source sources[] = {
        {"the camera's JPEG file", camera},
        {"the JPEG decoder's EXIF block", decoded.exif},
        {"the PNG decoder's EXIF block", pngDecoded.exif},
        {"a TIFF file's EXIF block", imageio::readExifBlock(cameraTiff())},
        {"a JPEG file's EXIF block", imageio::readExifBlock(writeFile("camera.jpg", camera))},
    };
    const QByteArray plain = imageio::encodeJpeg(uprightPicture(120, 80), 90);
    const QImage plainPixels = imageio::decodeBytes(plain).image;
    for (const Source& s : sources) {
        // copyExif changes its target in place, so each source starts from a fresh copy.
        QByteArray saved = plain;
        ASSERT_TRUE(imageio::copyExif(s.original, saved)) << s.name;
        expectCameraDataOfSavedPicture(readBack(saved), s.name);
        const imageio::DecodedImage again = imageio::decodeBytes(saved);
        ASSERT_TRUE(again) << s.name;
        // Exact equality works although JPEG is lossy, because both decodes start from the same
        // compressed data. Encoding again, or keeping orientation 6, would show here.
        EXPECT_EQ(again.image, plainPixels) << s.name << ": the pixels are untouched and upright";
    }
}

TEST(CopyExif, TheLocationStaysOnlyWhenAskedFor)
{
    const QByteArray camera = cameraJpeg();
    QByteArray saved = imageio::encodeJpeg(uprightPicture(120, 80), 90);
    // The third argument keeps the GPS group, which the other test's calls leave out by default.
    ASSERT_TRUE(imageio::copyExif(camera, saved, true));
    const exiffixtures::ReadBack out = readBack(saved);
    EXPECT_EQ(out["Exif.GPSInfo.GPSLatitudeRef"], "N");
    // Degrees, minutes and seconds as fractions: 2634/100 is 26.34 seconds.
    EXPECT_EQ(out["Exif.GPSInfo.GPSLatitude"], "51/1 30/1 2634/100");
    EXPECT_EQ(out["Exif.GPSInfo.GPSLongitudeRef"], "W");
    EXPECT_EQ(out["Exif.GPSInfo.GPSLongitude"], "0/1 7/1 3960/100");
    EXPECT_EQ(out["Exif.Image.Orientation"], "1");
    EXPECT_FALSE(out.hasThumbnail);
}

TEST(CopyExif, NothingToCopyLeavesThePictureAsItIs)
{
    const QByteArray camera = cameraJpeg();
    const QByteArray plain = imageio::encodeJpeg(uprightPicture(40, 30), 90);
    const QByteArray png = testsupport::encoded(uprightPicture(40, 30), "PNG");
    struct Case {
        const char* name;
        QByteArray original;
        QByteArray target;
    };
    // The damaged block is 14 bytes, given by length because it contains zeros: the 6-byte prefix,
    // a little-endian TIFF header and a directory offset far past the end.
    const Case cases[] = {
        {"nothing", {}, plain},
        {"a JPEG without EXIF", plain, plain},
        {"a PNG without EXIF", png, plain},
        {"not a picture", "just some words, no picture at all", plain},
        {"a damaged EXIF block", QByteArray("Exif\0\0II*\0\xFF\xFF\xFF\x7F", 14), plain},
        {"an EXIF block cut short", imageio::decodeBytes(camera).exif.left(40), plain},
        {"a target that is not a JPEG", camera, png},
        {"a target cut short", camera, plain.left(30)},
    };
    for (const Case& c : cases) {
        // Works on a copy, so that a refusal can be checked to leave every byte of the target
        // alone.
        QByteArray target = c.target;
        EXPECT_FALSE(imageio::copyExif(c.original, target)) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
    }
    // A missing file and a file without EXIF give the same empty block.
    EXPECT_TRUE(imageio::readExifBlock(testsupport::scratch().filePath("missing.jpg")).isEmpty());
    EXPECT_TRUE(imageio::readExifBlock(writeFile("plain.jpg", plain)).isEmpty());
}

} // namespace
