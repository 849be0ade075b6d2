#pragma once
// A quick decoder for the plainest PNGs: 8-bit RGB or RGBA, not interlaced,
// with no chunk that could change what Qt's reader makes of the file. Such
// files (the app's lookup tables among them) decode here several times faster
// than through Qt; for everything else it says "not mine" and the caller goes
// on to Qt's reader, so nothing about other files changes.
//
// The pixels are those of Qt's reader, in the filter pipeline's byte order:
// Qt gives Format_RGB32 for RGB and Format_ARGB32 for RGBA; this gives
// Format_RGBX8888 and Format_RGBA8888 (straight alpha), which is exactly what
// converting Qt's image to those formats yields, and which needs no shuffling
// of PNG's own byte order. The resolution of a pHYs chunk is kept the way Qt's
// reader keeps it.
#include <QImage>
#include <QtGlobal>

#include <optional>

namespace imageio {

// Whether the first bytes of a file are like those of a file decodePlainPng may
// take: the PNG signature, an IHDR for 8-bit RGB or RGBA without interlacing
// within the size limits below, and up to the first IDAT (or as far as the
// bytes go) only chunks it takes. A yes says nothing about the rest of the file.
bool looksLikePlainPng(const uchar* data, qsizetype size, qint64 maxPixels);

// The picture, or nothing when the file is not of the plain kind or is in any
// way doubtful: a chunk other than IHDR, IDAT, IEND, pHYs, tIME and eXIf (the
// orientation of eXIf is the caller's business, as for Qt's reader), chunks out
// of order, a bad checksum (chunk CRC or zlib Adler-32), a zlib stream that
// does not end exactly with the last IDAT or does not hold exactly the rows the
// header promises, an unknown row filter, anything after IEND, more than
// `maxPixels` pixels or a side over kMaxSide, or too little memory. Damaged
// files are thus left to Qt's reader, which tells what is wrong with them.
std::optional<QImage> decodePlainPng(const uchar* data, qsizetype size, qint64 maxPixels);

// Whether the bytes start with the PNG signature.
bool hasPngSignature(const uchar* data, qsizetype size);

// Whether a PNG's image data is whole and undamaged as far as its chunks show:
// IHDR first, at least one IDAT, and every chunk up to the end of the image data
// inside the file with its CRC right where the chunk is critical. A file that
// fails this is damaged for any reader; libpng, behind Qt's reader, would also
// print its complaint on the console, so such files are turned away before they
// reach it. What Qt's reader still makes a picture of passes: a bad CRC on an
// ancillary chunk (libpng skips the chunk) and a file cut off after its image
// data.
bool pngStructureIsSound(const uchar* data, qsizetype size);

} // namespace imageio
