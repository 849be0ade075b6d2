#pragma once
// A small reader for the markers at the start of a JPEG file: the frame size
// and the EXIF orientation, without touching the compressed pixels.
// Every read is bounds-checked; anything malformed reads as "not there".
#include "platform/image/ExifOrientation.h"

#include <QtGlobal>

namespace imageio {

struct JpegHeader {
    int width = 0;       // from the first SOF marker; 0 when none was reached
    int height = 0;
    int orientation = 1; // EXIF orientation 1..8; 1 when absent or malformed
    bool hasFrame = false;
};

bool hasJpegSignature(const uchar* data, qsizetype size);

// Walks the marker segments from SOI up to the first SOS (or the end of the data).
JpegHeader scanJpegHeader(const uchar* data, qsizetype size);

} // namespace imageio
