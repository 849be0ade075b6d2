#pragma once
// The full-resolution picture without captions: a fresh light layer built from the
// resource image at the photo's size, mirrored and turned as recorded, run with the
// photo through new copies of the preview's three stages, and read back.
#include "edit/ImageInfo.h"

#include <QImage>

// `photo` is consumed: it is released as soon as the pipeline holds its pixels, so
// pass it with std::move to keep peak memory low. Returns a null image when the
// photo or the light resource is missing.
QImage composeLitPhoto(QImage photo, const ImageInfo& info);

// The same with the photo taken from the edit state's cache file.
QImage composeLitPhoto(const ImageInfo& info);

// The light layer of the export: "Rays<n>.jpg" stretched to `size` pixels, mirrored
// top to bottom and left to right as recorded, then turned by the recorded angle.
// composeLitPhoto gets the same layer without making it at full size.
QImage buildExportLight(const ImageInfo& info, QSize size);
