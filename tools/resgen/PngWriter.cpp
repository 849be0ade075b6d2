/*
 * Encodes an image in memory through libpng, whose output callback appends each chunk to a byte
 * array. Failures give an empty array, so a partly written file is not returned.
 */
#include "tools/resgen/PngWriter.h"

#include <png.h>

namespace resgen {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Stands in for libpng's default flush, which would treat the io pointer as a FILE*; here it is a
// QByteArray with nothing to flush.
void noFlush(png_structp) {}

} // namespace

QByteArray encodePng(const QImage& image)
{
    if (image.isNull() || image.hasAlphaChannel())
        return {};
    // Made before the setjmp below so that its destructor still runs normally after an error.
    const QImage rows = image.convertToFormat(QImage::Format_RGB888);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    // libpng reports errors by a long jump back here; nothing with a destructor is
    // made between this point and the end.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append, noFlush);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Rows go in one at a time because QImage pads its scan lines to four bytes.
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rows.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace resgen
