#pragma once
// JPEG encoding through TurboJPEG, in one piece or in parallel strips.
//
// The strip encoder cuts the picture into bands a whole number of MCU rows
// high, encodes each band as its own JPEG on a worker thread, and joins the
// bands' entropy-coded data with restart markers under the first band's
// headers. A restart resets the DC predictors exactly as a fresh encode does,
// and every band uses the same quantisation and Huffman tables, so the joined
// file is one ordinary baseline JPEG that decodes to the same pixels as the
// single-piece encode.
#include <QByteArray>
#include <QImage>

namespace imageio::JpegEncoder {

// Chooses between the two below by picture size and available cores.
QByteArray encode(const QImage& image, int quality);

QByteArray encodeWhole(const QImage& image, int quality);

// `threads` workers (at least 1); falls back to encodeWhole when the picture is
// too small to split or the bands' headers unexpectedly differ.
QByteArray encodeStrips(const QImage& image, int quality, int threads);

} // namespace imageio::JpegEncoder
