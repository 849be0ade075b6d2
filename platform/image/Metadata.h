#pragma once
// Camera data in saved pictures: the EXIF of the original photo copied into the
// JPEG the app or the renderer writes, as a photo app's users expect of a saved
// picture.
#include <QByteArray>
#include <QString>

namespace imageio {

// Copies the EXIF of `original` into `jpeg` (the bytes of a JPEG about to be
// written), replacing any EXIF it has and leaving its pixels and its other
// segments as they are. `original` is either a picture file's bytes (JPEG, PNG,
// TIFF, WebP and the other formats the metadata library reads) or an EXIF block
// as DecodedImage::exif holds it ("Exif\0\0" and a TIFF structure; a bare TIFF
// structure too).
//
// Kept: IFD0 (make, model, dates, software, artist, copyright, ...), the Exif
// IFD (exposure, aperture, ISO, lens, original dates, maker notes, ...) and the
// interoperability IFD. Changed, because the saved picture is not the file the
// camera wrote: the orientation is 1 (the pixels are upright), the colour
// space says sRGB, the pixel dimensions are those of `jpeg`. Dropped: the
// thumbnail (it would show the photo before its edit) with every preview image
// the metadata library finds among the maker notes, a colour profile held in
// the EXIF, the structure tags of a TIFF original, and the GPS IFD (the place
// where the photo was taken) unless `keepLocation` is true.
//
// Returns false, with `jpeg` untouched, when there is nothing to copy (no EXIF,
// an unreadable original) or `jpeg` is not a JPEG the library can write to.
// Never throws; the library's warnings are kept off the console (as
// installQuietImageReading does for Qt's readers; SUNVALE_DEBUG_IMAGEIO=1 lets
// them through). May be called from any thread.
bool copyExif(const QByteArray& original, QByteArray& jpeg, bool keepLocation = false);

// The EXIF of a picture file of any format the metadata library reads, as an
// EXIF block like DecodedImage::exif (for the formats the decoder does not
// pick it out of: TIFF, WebP, HEIF, ...), without its thumbnail and preview
// images, which copyExif drops anyway. Empty when the file has none, cannot be
// read, or its EXIF does not fit a JPEG segment even so. Never throws.
QByteArray readExifBlock(const QString& path);

} // namespace imageio
