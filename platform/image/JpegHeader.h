#pragma once
// A small reader for the markers at the start of a JPEG file: the frame size,
// the EXIF orientation and where the EXIF block and the pieces of an ICC
// profile lie, without touching the compressed pixels.
// Every read is bounds-checked; anything malformed reads as "not there".
#include "platform/image/ExifOrientation.h"

#include <QtGlobal>

#include <vector>

namespace imageio {

struct JpegHeader {
    int width = 0;       // from the first SOF marker; 0 when none was reached
    int height = 0;
    int orientation = 1; // EXIF orientation 1..8; 1 when absent or malformed
    bool hasFrame = false;
    // The payload of the first APP1 "Exif" segment ("Exif\0\0" and the TIFF
    // structure) as an offset into the data; size 0 when there is none.
    qsizetype exifOffset = 0;
    qsizetype exifSize = 0;
    // The APP2 "ICC_PROFILE" segments in file order: each holds one piece of
    // the profile, numbered `sequence` (from 1) of `count`.
    struct IccChunk {
        int sequence;
        int count;
        qsizetype offset; // of the piece itself, after the 14-byte prefix
        qsizetype size;
    };
    std::vector<IccChunk> iccChunks;
};

bool hasJpegSignature(const uchar* data, qsizetype size);

// Walks the marker segments from SOI up to the first SOS (or the end of the data).
JpegHeader scanJpegHeader(const uchar* data, qsizetype size);

} // namespace imageio
