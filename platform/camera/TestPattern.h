#pragma once
// A generated moving picture that stands in for a camera: colour bars, a
// gradient band that scrolls, a disc that travels round the frame and the
// frame number, so a viewer (or a test) sees at once that frames flow, in
// which orientation they arrive and whether any are lost.
#include <QImage>
#include <QSize>

namespace camera {

// Frame number `index` of the pattern at `size`, RGBA8888 and opaque.
// The same index and size always give the same pixels.
QImage testPatternFrame(QSize size, qint64 index);

// The pattern's size for an orientation: 4:3 landscape, 3:4 portrait.
inline QSize testPatternSize(bool portrait)
{
    return portrait ? QSize(960, 1280) : QSize(1280, 960);
}

} // namespace camera
