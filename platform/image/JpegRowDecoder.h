#pragma once
// Decoding a JPEG file a few rows at a time, cut to its centred square inside the
// decoder, for pictures composed while the photo is still being read: only the
// rows in flight are ever in memory, never the whole photo.
//
// The rows are those decodeFile gives (the same decoder settings, the same colour
// conversion) cut as ImageFilter::cropSquare cuts them. Only files whose pixels go
// to the picture as they are decoded are taken: a sequential (not progressive)
// JPEG in YCbCr, RGB or grey, upright (EXIF orientation 1 or none), without a
// colour profile that would change its colours, whose square lies on whole pixels.
// Everything else, and every file that is missing, too large or not a JPEG, is
// declined, so that the caller decodes it whole and reports its errors as usual.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

namespace imageio {

class JpegRowDecoder {
public:
    // The decoder for `path`, or null when the file is declined (see above).
    // With `cropToSquare`, a photo that is not square yields its centred square.
    static std::unique_ptr<JpegRowDecoder> open(const QString& path, bool cropToSquare);
    ~JpegRowDecoder();
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;

    // The size of the rows handed out: the square, or the whole frame.
    QSize size() const;
    // The file's EXIF block, as DecodedImage::exif holds it; empty when none.
    const QByteArray& exif() const;

    // Decodes the next `rows` rows as RGBX8888 into `out` (`stride` bytes a row).
    // False when the data is damaged or ends early (a warning of the decoder
    // counts as damage, as in decodeFile); nothing can be read after that.
    bool readRows(uchar* out, qsizetype stride, int rows);
    // Reads what is left of the file after the last row, so that damage below
    // the square is found as the whole-picture decode finds it. False on damage.
    bool finish();

    // One sentence for the user after a failure.
    QString error() const;

    struct State;

private:
    explicit JpegRowDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace imageio
