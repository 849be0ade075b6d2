#include "platform/image/JpegRowDecoder.h"

#include "platform/image/ColourSpace.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/JpegHeader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace imageio {
namespace {

// As much of the file as decodeFile reads to find the frame header and the
// segments before it.
constexpr qint64 kHeaderProbe = 256 * 1024;
constexpr size_t kReadBuffer = 256 * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A warning (premature end of data, extraneous bytes, a bad Huffman code) would
// otherwise be papered over with grey: it stops the decode, as in decodeFile.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        errorExit(cinfo);
}

void silence(j_common_ptr) {}

} // namespace

struct JpegRowDecoder::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    std::FILE* file = nullptr;
    std::vector<char> readBuffer; // the file's stdio buffer, closed with it below
    bool created = false;
    bool failed = false;
    QSize size;
    QByteArray exif;
    int top = 0;            // rows of the frame above the square
    int column = 0;         // first column of the square in a decoded row
    int rowsLeft = 0;       // rows of the square still to come
    std::vector<uchar> row; // one decoded row, when rows are wider than the square

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
        if (file)
            std::fclose(file);
    }
};

namespace {

// The libjpeg calls, each in a frame of its own without objects to destroy, so
// that a longjmp out of the library skips nothing.
bool startDecoding(JpegRowDecoder::State& s, bool cropToSquare, int& width, int& height)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_read_header(&s.cinfo, TRUE);
    width = int(s.cinfo.image_width);
    height = int(s.cinfo.image_height);
    const J_COLOR_SPACE space = s.cinfo.jpeg_color_space;
    if (jpeg_has_multiple_scans(&s.cinfo) || (space != JCS_YCbCr && space != JCS_RGB && space != JCS_GRAYSCALE))
        return false;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || qint64(width) * height > pixelLimit())
        return false;
    const int side = cropToSquare ? std::min(width, height) : 0;
    if (side > 0 && ((width - side) % 2 != 0 || (height - side) % 2 != 0))
        return false; // a square on half pixels is resampled, not cut
    s.cinfo.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&s.cinfo);
    s.size = side > 0 ? QSize(side, side) : QSize(width, height);
    const int x0 = (width - s.size.width()) / 2;
    s.top = (height - s.size.height()) / 2;
    s.column = 0;
    if (x0 > 0) {
        // The decoder cuts on whole iMCU columns; one more on each side keeps
        // the upsampling at the square's edges as in a decode of the whole row.
        const int imcu = s.cinfo.max_h_samp_factor * s.cinfo.min_DCT_scaled_size;
        const int left = std::max(0, x0 - imcu);
        const int right = std::min(width, x0 + s.size.width() + imcu);
        JDIMENSION xoffset = JDIMENSION(left);
        JDIMENSION cropWidth = JDIMENSION(right - left);
        jpeg_crop_scanline(&s.cinfo, &xoffset, &cropWidth);
        s.column = x0 - int(xoffset);
    }
    if (s.top > 0 && jpeg_skip_scanlines(&s.cinfo, JDIMENSION(s.top)) != JDIMENSION(s.top))
        return false;
    return true;
}

bool readScanlines(JpegRowDecoder::State& s, JSAMPROW* rows, int count)
{
    if (setjmp(s.err.jump))
        return false;
    int done = 0;
    while (done < count) {
        const JDIMENSION got = jpeg_read_scanlines(&s.cinfo, rows + done, JDIMENSION(count - done));
        if (got == 0)
            return false;
        done += int(got);
    }
    return true;
}

bool finishDecoding(JpegRowDecoder::State& s, JSAMPROW scratch)
{
    if (setjmp(s.err.jump))
        return false;
    // Rows below the square are decoded and dropped: damage there is still damage.
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        if (jpeg_read_scanlines(&s.cinfo, &scratch, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

} // namespace

std::unique_ptr<JpegRowDecoder> JpegRowDecoder::open(const QString& path, bool cropToSquare)
{
    QFile probe(path);
    if (QFileInfo(path).isDir() || !probe.open(QIODevice::ReadOnly) || probe.size() > fileSizeLimit())
        return nullptr;
    const QByteArray head = probe.read(kHeaderProbe);
    probe.close();
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (!hasJpegSignature(bytes, head.size()))
        return nullptr;
    const JpegHeader header = scanJpegHeader(bytes, head.size());
    if (!header.hasFrame || header.orientation != 1)
        return nullptr;
    const QColorSpace space = rgbColourSpaceFromIcc(jpegIccProfile(bytes, header));
    if (space.isValid() && !isSRgbInEffect(space))
        return nullptr; // converted as a whole picture

    auto state = std::make_unique<State>();
    state->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!state->file)
        return nullptr;
    // The decoder asks for 4 KB at a time: read in larger pieces, a few
    // hundred system calls fewer a photo.
    state->readBuffer.resize(kReadBuffer);
    std::setvbuf(state->file, state->readBuffer.data(), _IOFBF, kReadBuffer);
    state->cinfo.err = jpeg_std_error(&state->err.base);
    state->err.base.error_exit = errorExit;
    state->err.base.emit_message = emitMessage;
    state->err.base.output_message = silence;
    jpeg_create_decompress(&state->cinfo);
    state->created = true;
    jpeg_stdio_src(&state->cinfo, state->file);
    int width = 0, height = 0;
    if (!startDecoding(*state, cropToSquare, width, height))
        return nullptr;
    if (header.exifSize > 0)
        state->exif = head.mid(header.exifOffset, header.exifSize);
    state->rowsLeft = state->size.height();
    if (int(state->cinfo.output_width) != state->size.width())
        state->row.resize(size_t(state->cinfo.output_width) * 4);
    return std::unique_ptr<JpegRowDecoder>(new JpegRowDecoder(std::move(state)));
}

JpegRowDecoder::JpegRowDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

JpegRowDecoder::~JpegRowDecoder() = default;

QSize JpegRowDecoder::size() const
{
    return m_state->size;
}

const QByteArray& JpegRowDecoder::exif() const
{
    return m_state->exif;
}

bool JpegRowDecoder::readRows(uchar* out, qsizetype stride, int rows)
{
    State& s = *m_state;
    if (s.failed || rows < 0 || rows > s.rowsLeft) {
        s.failed = true;
        return false;
    }
    const size_t rowBytes = size_t(s.size.width()) * 4;
    if (s.row.empty()) {
        // The decoded rows are the square's: straight into place.
        constexpr int kChunk = 16;
        JSAMPROW pointers[kChunk];
        for (int y = 0; y < rows; y += kChunk) {
            const int n = std::min(kChunk, rows - y);
            for (int i = 0; i < n; ++i)
                pointers[i] = out + (y + i) * stride;
            if (!readScanlines(s, pointers, n)) {
                s.failed = true;
                return false;
            }
        }
    } else {
        JSAMPROW row = s.row.data();
        for (int y = 0; y < rows; ++y) {
            if (!readScanlines(s, &row, 1)) {
                s.failed = true;
                return false;
            }
            std::memcpy(out + y * stride, s.row.data() + size_t(s.column) * 4, rowBytes);
        }
    }
    s.rowsLeft -= rows;
    return true;
}

bool JpegRowDecoder::finish()
{
    State& s = *m_state;
    if (s.failed)
        return false;
    std::vector<uchar> scratch(size_t(s.cinfo.output_width) * 4);
    if (!finishDecoding(s, scratch.data())) {
        s.failed = true;
        return false;
    }
    return true;
}

QString JpegRowDecoder::error() const
{
    return errorMessage(ImageError::Corrupt);
}

} // namespace imageio
