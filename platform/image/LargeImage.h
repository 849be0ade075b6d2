#pragma once
// Pictures of several megabytes backed by huge pages where the system offers them:
// touching a fresh 36 MB picture otherwise costs nine thousand page faults, which on
// a full-resolution photo is a good part of decoding it.
#include <QImage>
#include <QSize>

namespace imageio {

// A new, uninitialised image; an ordinary QImage below 2 MB or when the aligned
// allocation fails. Null when the size is empty or the memory cannot be had.
QImage allocateLargeImage(QSize size, QImage::Format format);

} // namespace imageio
