#pragma once
// Reading the EXIF orientation tag. Every read is bounds-checked; anything
// malformed reads as orientation 1 (as stored).
#include <QtGlobal>

namespace imageio {

// The orientation tag (0x0112) of IFD0 of a TIFF structure, as found after the
// "Exif\0\0" prefix of a JPEG APP1 segment or in a PNG eXIf chunk. Both byte
// orders. Returns 1 when the structure is malformed in any way: bad byte order
// mark or magic number, IFD0 offset or any of its entries past the end, a tag
// of the wrong type or count, or a value outside 1..8.
int exifOrientation(const uchar* tiff, qsizetype size);

// The orientation in a PNG's eXIf chunk, looked for up to the first IDAT
// chunk within the given bytes; 1 when there is none.
int pngExifOrientation(const uchar* data, qsizetype size);

// Where the body of a PNG's eXIf chunk (a TIFF structure) lies, looked for as
// pngExifOrientation does: its offset into the data and its length, or false
// when there is none.
bool findPngExif(const uchar* data, qsizetype size, qsizetype* offset, qsizetype* length);

} // namespace imageio
