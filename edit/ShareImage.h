#pragma once
// The full-resolution picture without captions: a fresh light layer built from the
// resource image at the photo's size, mirrored and turned as recorded, run with the
// photo through new copies of the preview's three stages, and read back.
#include "edit/ImageInfo.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gpu {
class PixelProgram;
namespace kernels {
class LookupTable;
}
} // namespace gpu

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

// The same picture a band of rows at a time, for a photo composed while it is still
// being decoded: rows [y0, y1) of composeLitPhoto's result from the photo's rows
// [y0, y1), computed by the same kernels in the same order, so the pixels are
// identical. Only the small light and the lookup table are held; compose() may be
// called from several threads at once.
class LitPhotoBands {
public:
    // For a square photo of `photoSize` pixels; null when the light or the table
    // is missing, or when the pipeline would scale the photo down (larger than
    // its largest texture): composeLitPhoto serves those.
    static std::unique_ptr<LitPhotoBands> create(const ImageInfo& info, QSize photoSize);
    ~LitPhotoBands();

    QSize size() const { return m_size; }

    // `photo` points at row y0 of the photo (RGBX8888 or RGBA8888 words, `photoStride`
    // words a row, `photoOr` ORed into each: 0xFF000000 for RGBX8888); `out` receives
    // RGBA8888 words, `outStride` words a row.
    void compose(const std::uint32_t* photo, int photoStride, std::uint32_t photoOr, int y0, int y1,
                 std::uint32_t* out, int outStride) const;

    // For several photos of this size: keeps the light layer (stretched,
    // mirrored, turned and hued) as compose() makes it, a strip of rows at a
    // time, so that later calls over the same rows only look the photo up and
    // blend, with the same pixels. Holds 4 bytes a pixel; declines (false,
    // nothing held) when that is over `maxBytes`. Call it before compose() is
    // used, not while.
    bool keepLightLayer(qint64 maxBytes);

    LitPhotoBands() = default;

private:
    // Rows [y0, y1) of the light stretched to the photo's size, before the hue:
    // the light's own rows where they are copies, else sampled into scratch rows.
    struct LightRows {
        const std::uint32_t* rows;
        int stride;           // words a row
        std::uint32_t alphaOr;
    };
    LightRows stretchedLight(int y0, int y1) const;

    QSize m_size;
    QImage m_light; // at its own size, oriented, in the pipeline's format
    std::uint32_t m_lightOr = 0;
    bool m_lightRowsAsTheyAre = false; // same size as the photo: nothing to stretch
    QImage m_table;
    std::uint32_t m_tableOr = 0;
    std::unique_ptr<gpu::kernels::LookupTable> m_preparedTable; // for 512 x 512 tables
    std::shared_ptr<const gpu::PixelProgram> m_hue;
    std::vector<float> m_hueParameters;
    // With keepLightLayer: the layer, row after row, each strip of
    // kLayerStripRows rows filled by the first compose() that needs it.
    static constexpr int kLayerStripRows = 16;
    std::unique_ptr<std::uint32_t[]> m_lightLayer;
    std::unique_ptr<std::once_flag[]> m_layerStripMade;
};

// --- Captions over the picture -------------------------------------------------------

// One caption as the export draws it, in preview points.
struct ExportCaption {
    QPointF center;          // centre of the caption's untransformed frame
    QPointF translation;     // its transform's translation
    float rotate = 0;        // its accumulated rotation, radians
    QSizeF labelSize;        // its label's frame size
    float shadowYOffset = 0; // how far the label sits below the caption's centre
    qreal alpha = 1;         // the label's opacity, applied here
    // The label rendered at full opacity at labelSize points (any pixel ratio);
    // called once, when the caption is drawn, so only one caption image lives at
    // a time. A null image skips the caption.
    std::function<QImage()> render;
};

// The rotation by `rotate` radians about p: maps q to R·q + t with t chosen so
// that p stays where it is. The inner sums are done in double precision and
// rounded to single before the subtraction.
QTransform makeMatrixTransform(QPointF p, float rotate);

// Where a caption is drawn on a picture `ratio` pixels per preview point: the
// label's rectangle in picture pixels, before the turn, and the turn about the
// caption's visible centre.
struct CaptionPlacement {
    QRectF target;
    QTransform turn;
};
CaptionPlacement placeCaption(const ExportCaption& caption, qreal ratio);

// Draws the captions, back to front, over the blended picture `lit`, whose width
// corresponds to `previewWidth` preview points. `lit` is consumed: an opaque
// RGBA8888 picture (the pipeline's) is drawn on in place and comes back as
// RGBA8888_Premultiplied, any other is drawn over on an ARGB32_Premultiplied copy.
QImage drawCaptions(QImage lit, qreal previewWidth, const std::vector<ExportCaption>& captions);

// Captions drawn band by band over a picture made a band at a time: the same
// pixels drawCaptions gives, one band of rows at a time. Each caption is rendered
// once, when this is made (on the thread that owns the captions' views); draw()
// may then be called from several threads at once.
class BandCaptions {
public:
    // For a picture of `pictureSize` pixels whose width is `previewWidth` points.
    BandCaptions(QSize pictureSize, qreal previewWidth, const std::vector<ExportCaption>& captions);

    bool isEmpty() const { return m_captions.empty(); }
    // Whether any caption may touch the picture's rows [y0, y0 + rows): draw()
    // leaves the pixels of any other band of opaque rows as they are, so such a
    // band can be used as it is.
    bool crosses(int y0, int rows) const;

    // The picture's rows [y0, y0 + lit.height()) with the captions over them; `lit`
    // is those rows without them. Opaque RGBA8888 rows are drawn on in place and
    // come back as RGBA8888_Premultiplied (pass them with std::move to spare a
    // copy), others as ARGB32_Premultiplied, as drawCaptions gives them. y0 must
    // be a multiple of kRowAlignment.
    QImage draw(QImage lit, int y0) const;
    // The same over rows that are already a premultiplied canvas.
    void drawOnto(QImage& canvas, int y0) const;

    // Bands start on multiples of this many rows.
    static constexpr int kRowAlignment = 16;

    struct Drawn {
        QImage image;
        CaptionPlacement placement;
        qreal alpha = 1;
        int top = 0, bottom = 0; // the picture rows it may touch
    };

private:
    std::vector<Drawn> m_captions;
};

// The finished picture, or the reason there is none.
struct ShareImageResult {
    QImage image;
    QString error; // for the user; empty when there is an image
    explicit operator bool() const { return !image.isNull(); }
};

// The whole export: the photo from the edit state's cache file, lit and filtered,
// with the captions over it. When the cached photo cannot be read (the system
// cleaned the cache, the file was damaged) nothing is guessed: the result carries
// "The original photo is no longer available. Please take or pick it again."
// and the edit state is left as it is.
ShareImageResult getShareImage(const ImageInfo& info, qreal previewWidth, const std::vector<ExportCaption>& captions);
