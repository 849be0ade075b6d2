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
#include <QString>

#include <memory>

namespace imageio::JpegEncoder {

// Chooses between the two below by picture size and available cores.
QByteArray encode(const QImage& image, int quality);

QByteArray encodeWhole(const QImage& image, int quality);

// `threads` workers (at least 1); falls back to encodeWhole when the picture is
// too small to split or the bands' headers unexpectedly differ.
QByteArray encodeStrips(const QImage& image, int quality, int threads);

// The strip encoder for a picture that is made band by band: each band is
// encoded as soon as it is complete, on whichever thread made it, and the
// file is written in order as the bands before it are done, so neither the
// picture nor its whole encoding need ever be in memory. The file decodes to
// the pixels encodeWhole gives for the same picture at the same quality.
//
// Written through a QSaveFile: nothing appears at `path`, and a file already
// there stays as it was, until commit() succeeds.
class StripFile {
public:
    // A picture of `size` pixels in bands of `bandRows` rows (the last may be
    // shorter), which must be a multiple of rowUnit(quality) and at most
    // maxBandRows(size.width(), quality). `exif` (an EXIF block or a picture
    // file's bytes, as copyExif takes it) goes into the file's header.
    StripFile(const QString& path, QSize size, int quality, int bandRows, QByteArray exif = {},
              bool keepLocation = false);
    ~StripFile(); // without a successful commit, nothing is left behind
    StripFile(const StripFile&) = delete;
    StripFile& operator=(const StripFile&) = delete;

    // The rows a band's height must be a multiple of: the height of an MCU.
    static int rowUnit(int quality);
    // The tallest band whose restart interval fits its 16-bit field.
    static int maxBandRows(int width, int quality);

    int bandCount() const;

    // Encodes band `index` from `rows` (its full height; RGBX8888, RGBA8888,
    // RGB32, ARGB32, or ARGB32_Premultiplied or RGBA8888_Premultiplied that is
    // opaque throughout) and
    // writes whatever is now ready. Any thread, any order, each band once.
    // False once anything has failed.
    bool addBand(int index, const QImage& rows);

    // After every band: finishes the file and puts it in place. False, with
    // nothing written, when a band failed or is missing, or writing failed.
    bool commit();

    // Why the file was not written, for the user.
    QString error() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace imageio::JpegEncoder
