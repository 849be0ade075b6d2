#include "edit/ShareImage.h"

#include "edit/ImageFilter.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Kernels.h"
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/PixelProgram.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "platform/kit/Localization.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Mirrors top to bottom, then left to right, then turns, as the edit state records.
QImage orientLight(QImage light, const ImageInfo& info)
{
    if (info.verticalFlip())
        light = ImageFilter::mirrorTopBottom(std::move(light));
    if (info.horizontalFlip())
        light = ImageFilter::mirrorLeftRight(std::move(light));
    if (info.rotate() != 0.0f)
        light = ImageFilter::turn(std::move(light), info.rotate());
    return light;
}

QImage lightImage(const ImageInfo& info)
{
    return resourceImage(QStringLiteral("Rays%1.jpg").arg(info.light()));
}

} // namespace

QImage buildExportLight(const ImageInfo& info, QSize size)
{
    QImage light = lightImage(info);
    if (light.isNull())
        return {};
    return orientLight(ImageFilter::resize(light, QSizeF(size)), info);
}

QImage composeLitPhoto(QImage photo, const ImageInfo& info)
{
    if (photo.isNull())
        return {};
    QImage light = lightImage(info);
    if (light.isNull())
        return {};

    // Stretching a square light over a square photo commutes with its mirrors and
    // quarter turns (bilinear sampling is symmetric), so the light is oriented at its
    // own size and stretched inside the pipeline, fused with the stages after it: the
    // full-size light layer never exists as a picture, which saves a third of the
    // export's memory. Any other shape takes the plain route.
    const bool square = photo.width() == photo.height() && light.width() == light.height();
    if (square && ImageFilter::isQuarterTurn(info.rotate()))
        light = orientLight(std::move(light), info);
    else
        light = buildExportLight(info, photo.size());

    // From here on only the sources hold the pixels.
    auto lightSource = gpu::StillImageSource::create(std::move(light));
    auto photoSource = gpu::StillImageSource::create(std::move(photo));

    // The photo source may have been scaled down to the largest texture; the light
    // layer follows its size.
    auto stretch = std::make_shared<gpu::ResizeStage>(photoSource->outputSize());
    auto lightFilter = LightHueFilter::create();
    lightFilter->setHue(info.hue());
    lightFilter->setOpacity(info.opacity());
    auto photoFilter = PhotoLookupFilter::initWithIndex(info.filter());

    lightSource->addTarget(stretch);
    stretch->addTarget(lightFilter);
    photoSource->addTarget(photoFilter);
    auto blend = std::make_shared<gpu::ScreenBlendStage>();
    lightFilter->addTarget(blend);
    photoFilter->addTarget(blend);

    lightSource->processImage();
    photoSource->processImage();
    // The sources and stages die with this scope, so the photo and light pixels are
    // released before the caller encodes the result.
    return blend->readBack();
}

namespace {

// The pipeline's frame formats, as a still source takes its picture.
QImage inPipelineFormat(QImage image)
{
    if (image.isNull() || image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBX8888)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
}

std::uint32_t alphaOrOf(const QImage& image)
{
    return image.format() == QImage::Format_RGBX8888 ? 0xFF000000u : 0u;
}

// Per-thread scratch rows for the stages between the light and the blend.
std::uint32_t* scratch(int slot, std::size_t pixels)
{
    thread_local std::vector<std::uint32_t> buffers[3];
    std::vector<std::uint32_t>& b = buffers[slot];
    if (b.size() < pixels)
        b.resize(pixels);
    return b.data();
}

} // namespace

LitPhotoBands::~LitPhotoBands() = default;

std::unique_ptr<LitPhotoBands> LitPhotoBands::create(const ImageInfo& info, QSize photoSize)
{
    if (photoSize.isEmpty() || std::max(photoSize.width(), photoSize.height()) > gpu::Pipeline::shared().maxTextureSide())
        return nullptr;
    QImage light = lightImage(info);
    if (light.isNull())
        return nullptr;
    // The light as composeLitPhoto hands it to its still source.
    const bool square = photoSize.width() == photoSize.height() && light.width() == light.height();
    if (square && ImageFilter::isQuarterTurn(info.rotate()))
        light = orientLight(std::move(light), info);
    else
        light = buildExportLight(info, photoSize);
    light = inPipelineFormat(std::move(light));
    if (light.isNull() || std::max(light.width(), light.height()) > gpu::Pipeline::shared().maxTextureSide())
        return nullptr;
    QImage table = inPipelineFormat(PhotoLookupFilter::tableImage(info.filter()));
    if (table.isNull())
        return nullptr;

    auto bands = std::make_unique<LitPhotoBands>();
    bands->m_size = photoSize;
    bands->m_lightOr = alphaOrOf(light);
    bands->m_lightRowsAsTheyAre = light.size() == photoSize;
    bands->m_light = std::move(light);
    bands->m_tableOr = alphaOrOf(table);
    bands->m_table = std::move(table);
    if (bands->m_table.width() == 512 && bands->m_table.height() == 512) {
        bands->m_preparedTable = std::make_unique<gpu::kernels::LookupTable>(
            reinterpret_cast<const std::uint32_t*>(bands->m_table.constBits()),
            int(bands->m_table.bytesPerLine() / 4));
        bands->m_preparedTable->neighbourhoods(); // built now, not by the first band
    }
    // The light stage's program with the recorded hue and opacity.
    const auto stage = LightHueFilter::create();
    stage->setHue(info.hue());
    stage->setOpacity(info.opacity());
    bands->m_hue = stage->program();
    for (const auto& parameter : bands->m_hue->parameters())
        bands->m_hueParameters.push_back(stage->floatValue(parameter.name));
    return bands;
}

LitPhotoBands::LightRows LitPhotoBands::stretchedLight(int y0, int y1) const
{
    namespace k = gpu::kernels;
    const int w = m_size.width();
    const auto* lightBits = reinterpret_cast<const std::uint32_t*>(m_light.constBits());
    const int lightImageStride = int(m_light.bytesPerLine() / 4);
    if (m_lightRowsAsTheyAre)
        return {lightBits + std::ptrdiff_t(y0) * lightImageStride, lightImageStride, m_lightOr};
    // Stretched as the resize stage does.
    const k::SampleMap map = k::stretchMap(m_light.width(), m_light.height(), w, m_size.height());
    int firstRow = 0, column = 0;
    if (k::sampledRowsAreCopies(map, m_light.width(), m_light.height(), w, y0, y1, firstRow, column))
        return {lightBits + std::ptrdiff_t(firstRow) * lightImageStride + column, lightImageStride, m_lightOr};
    std::uint32_t* sampled = scratch(0, std::size_t(w) * std::size_t(y1 - y0));
    k::sampleRows(lightBits, m_light.width(), m_light.height(), lightImageStride, m_lightOr, map, y0, y1, sampled, w,
                  w);
    return {sampled, w, 0};
}

bool LitPhotoBands::keepLightLayer(qint64 maxBytes)
{
    if (m_lightLayer)
        return true;
    const int w = m_size.width(), h = m_size.height();
    if (m_size.isEmpty() || qint64(w) * h * 4 > maxBytes)
        return false;
    // Left unwritten, so that its pages are only taken as the strips are made.
    m_lightLayer.reset(new std::uint32_t[std::size_t(w) * std::size_t(h)]);
    m_layerStripMade = std::make_unique<std::once_flag[]>(std::size_t((h + kLayerStripRows - 1) / kLayerStripRows));
    return true;
}

void LitPhotoBands::compose(const std::uint32_t* photo, int photoStride, std::uint32_t photoOr, int y0, int y1,
                            std::uint32_t* out, int outStride) const
{
    namespace k = gpu::kernels;
    const int w = m_size.width();
    const int rows = y1 - y0;
    if (rows <= 0)
        return;
    // The hued light, from the kept layer (its strips made here when this is
    // the first call to reach them) or made here a row at a time. Each row is
    // read whole before it is written, so `out` may be `photo`.
    const bool kept = m_lightLayer != nullptr;
    LightRows light{};
    if (kept) {
        for (int strip = y0 / kLayerStripRows; strip * kLayerStripRows < y1; ++strip) {
            std::call_once(m_layerStripMade[std::size_t(strip)], [&] {
                // The stretched rows do not depend on where the picture is cut.
                const int s0 = strip * kLayerStripRows, s1 = std::min(m_size.height(), s0 + kLayerStripRows);
                const LightRows stretched = stretchedLight(s0, s1);
                for (int y = s0; y < s1; ++y)
                    m_hue->run(stretched.rows + std::ptrdiff_t(y - s0) * stretched.stride, stretched.alphaOr,
                               m_lightLayer.get() + std::size_t(y) * std::size_t(w), w, m_hueParameters.data());
            });
        }
        light = {m_lightLayer.get() + std::size_t(y0) * std::size_t(w), w, 0};
    } else {
        light = stretchedLight(y0, y1);
    }
    std::uint32_t* hued = kept ? nullptr : scratch(1, std::size_t(w));
    std::uint32_t* looked = scratch(2, std::size_t(w));
    const auto* table = reinterpret_cast<const std::uint32_t*>(m_table.constBits());
    const int tableStride = int(m_table.bytesPerLine() / 4);
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* lightRow = light.rows + std::ptrdiff_t(y) * light.stride;
        if (!kept) {
            m_hue->run(lightRow, light.alphaOr, hued, w, m_hueParameters.data());
            lightRow = hued;
        }
        const std::uint32_t* p = photo + std::ptrdiff_t(y) * photoStride;
        if (m_preparedTable)
            k::lookup(p, photoOr, *m_preparedTable, looked, w);
        else
            k::lookupReference(p, photoOr, table, m_table.width(), m_table.height(), tableStride, m_tableOr, looked,
                               w);
        k::screenBlend(lightRow, 0, looked, 0, out + std::ptrdiff_t(y) * outStride, w);
    }
}

QImage composeLitPhoto(const ImageInfo& info)
{
    return composeLitPhoto(info.image(), info);
}

QTransform makeMatrixTransform(QPointF p, float rotate)
{
    const QTransform r = QTransform().rotateRadians(double(rotate));
    const float sx = float(r.dx() + p.x() * r.m11() + p.y() * r.m21());
    const float sy = float(r.dy() + p.x() * r.m12() + p.y() * r.m22());
    const qreal tx = p.x() - qreal(sx);
    const qreal ty = p.y() - qreal(sy);
    // Qt's m11, m12, m21, m22 are the platform's a, b, c, d: q' = (a·x + c·y + tx, b·x + d·y + ty).
    return QTransform(r.m11(), r.m12(), r.m21(), r.m22(), tx, ty);
}

CaptionPlacement placeCaption(const ExportCaption& caption, qreal ratio)
{
    const double S = caption.center.x() + caption.translation.x();
    const double T = caption.center.y() + caption.translation.y();
    const double w = caption.labelSize.width();
    const double h = caption.labelSize.height();
    const float x = float(S - w * 0.5);
    const float y = float(T - h * 0.5 + double(caption.shadowYOffset));
    CaptionPlacement placement;
    placement.target = QRectF(ratio * x, ratio * y, ratio * w, ratio * h);
    placement.turn = makeMatrixTransform(QPointF(ratio * S, ratio * T), caption.rotate);
    return placement;
}

namespace {

// Captions are drawn in strips of this many picture rows, each on a canvas of its
// own with the strip's rows at the top: the raster engine's sampling and edges
// are not exactly the same under every vertical shift, so a picture made band by
// band draws each strip just as the whole picture does.
constexpr int kCaptionStripRows = BandCaptions::kRowAlignment;

// Draws `captions` over `canvas`, which holds the picture's rows [y0, y0 +
// canvas.height()) with y0 a multiple of kCaptionStripRows.
void drawCaptionStrips(QImage& canvas, int y0, const std::vector<BandCaptions::Drawn>& captions)
{
    uchar* const bits = canvas.bits();
    const qsizetype bpl = canvas.bytesPerLine();
    for (int top = 0; top < canvas.height(); top += kCaptionStripRows) {
        const int rows = std::min(kCaptionStripRows, canvas.height() - top);
        const int stripY = y0 + top;
        QImage strip;
        QPainter painter;
        for (const BandCaptions::Drawn& d : captions) {
            if (d.bottom < stripY || d.top >= stripY + rows)
                continue;
            if (!painter.isActive()) {
                strip = QImage(bits + bpl * top, canvas.width(), rows, bpl, canvas.format());
                painter.begin(&strip);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            }
            painter.save();
            painter.translate(0, -stripY);
            painter.setTransform(d.placement.turn, true);
            painter.setOpacity(d.alpha);
            painter.drawImage(d.placement.target, d.image);
            painter.restore();
        }
    }
}

bool isOpaque(const QImage& rgba)
{
    // The sizes are read once: QImage's accessors are calls the loop would make
    // for every pixel, and this runs over every band a caption crosses.
    const int width = rgba.width(), height = rgba.height();
    const uchar* const bits = rgba.constBits();
    const qsizetype bpl = rgba.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(bits + bpl * y);
        std::uint32_t all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= p[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

// The lit rows as the canvas the captions are drawn on. Opaque RGBA8888 rows, as
// the pipeline makes them, are premultiplied already: they are drawn on in place.
QImage captionCanvas(QImage lit)
{
    if (lit.format() == QImage::Format_RGBA8888 && isOpaque(lit)) {
        lit.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
        return lit;
    }
    QImage canvas(lit.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QPointF(0, 0), lit);
    return canvas;
}

} // namespace

QImage drawCaptions(QImage lit, qreal previewWidth, const std::vector<ExportCaption>& captions)
{
    if (lit.isNull() || captions.empty() || previewWidth <= 0)
        return lit;
    // Each caption is rendered when it is reached and let go once drawn.
    QImage canvas = captionCanvas(std::move(lit));
    for (const ExportCaption& caption : captions) {
        const BandCaptions one(canvas.size(), previewWidth, {caption});
        one.drawOnto(canvas, 0);
    }
    return canvas;
}

BandCaptions::BandCaptions(QSize pictureSize, qreal previewWidth, const std::vector<ExportCaption>& captions)
{
    if (pictureSize.isEmpty() || previewWidth <= 0)
        return;
    const qreal ratio = qreal(pictureSize.width()) / previewWidth;
    for (const ExportCaption& caption : captions) {
        if (!caption.render)
            continue;
        Drawn d;
        d.image = caption.render();
        if (d.image.isNull())
            continue;
        d.placement = placeCaption(caption, ratio);
        d.alpha = caption.alpha;
        // Antialiasing and smooth sampling reach a pixel past the edges.
        const QRectF reach = d.placement.turn.mapRect(d.placement.target);
        d.top = int(std::floor(reach.top())) - 2;
        d.bottom = int(std::ceil(reach.bottom())) + 2;
        m_captions.push_back(std::move(d));
    }
}

bool BandCaptions::crosses(int y0, int rows) const
{
    for (const Drawn& d : m_captions) {
        if (d.bottom >= y0 && d.top < y0 + rows)
            return true;
    }
    return false;
}

void BandCaptions::drawOnto(QImage& canvas, int y0) const
{
    drawCaptionStrips(canvas, y0, m_captions);
}

QImage BandCaptions::draw(QImage lit, int y0) const
{
    QImage canvas = captionCanvas(std::move(lit));
    drawOnto(canvas, y0);
    return canvas;
}

ShareImageResult getShareImage(const ImageInfo& info, qreal previewWidth, const std::vector<ExportCaption>& captions)
{
    ShareImageResult result;
    QImage photo = info.image();
    if (photo.isNull()) {
        result.error = kit::localized("The original photo is no longer available. Please take or pick it again.");
        return result;
    }
    QImage lit = composeLitPhoto(std::move(photo), info);
    if (lit.isNull()) {
        result.error = kit::localized("The picture could not be composed.");
        return result;
    }
    result.image = drawCaptions(std::move(lit), previewWidth, captions);
    return result;
}
