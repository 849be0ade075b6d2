#pragma once
// Parallel decoding of JPEGs that carry restart markers at whole MCU rows,
// such as the ones our strip encoder writes.
//
// The entropy-coded data between restart markers can be decoded on its own, so
// the stream is cut into bands of whole restart intervals, each band is given
// the file's headers with its own height, and the bands are decoded side by
// side straight into their rows of the target image. Only streams whose
// components share one vertical sampling factor are split: there no upsampling
// reaches across a band edge, and the pixels equal those of a decode in one
// piece.
#include <QImage>

namespace imageio {

// Decodes `data` into `image` (already allocated at the frame size) with up to
// `threads` workers and TurboJPEG pixel format `pixelFormat` and `flags`.
// Returns false, with `image` in an unspecified state, when the stream cannot
// be split this way or any band fails: the caller then decodes it in one piece,
// which also tells damage apart from a stream that simply has no usable
// restart markers.
bool decodeInBands(const uchar* data, qsizetype size, QImage& image, int pixelFormat, int flags, int threads);

} // namespace imageio
