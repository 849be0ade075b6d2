#pragma once
// PNG files as the app reads them fastest: every row with the Sub filter and the
// strongest compression. Our tables are smooth gradients, for which that is as
// small as the encoder's own choice of filters (often Paeth) but decodes in about
// half the time: undoing Sub is a running sum, undoing Paeth a branchy predictor,
// and the decoder's share of a filter change is mostly that. The same bytes on
// every run.
#include <QByteArray>
#include <QImage>

namespace resgen {

// An opaque image as an 8-bit RGB PNG; empty on failure or for an image with an
// alpha channel (nothing generated has one).
QByteArray encodePng(const QImage& image);

} // namespace resgen
