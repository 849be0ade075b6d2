#include "edit/ShareImage.h"

#include "edit/ImageFilter.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "platform/kit/Localization.h"

#include <QPainter>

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

QImage drawCaptions(QImage lit, qreal previewWidth, const std::vector<ExportCaption>& captions)
{
    if (lit.isNull() || captions.empty() || previewWidth <= 0)
        return lit;
    const qreal ratio = qreal(lit.width()) / previewWidth;
    QImage canvas(lit.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPointF(0, 0), lit);
    lit = QImage();
    for (const ExportCaption& caption : captions) {
        if (!caption.render)
            continue;
        QImage image = caption.render();
        if (image.isNull())
            continue;
        const CaptionPlacement placement = placeCaption(caption, ratio);
        painter.save();
        painter.setTransform(placement.turn, true);
        painter.setOpacity(caption.alpha);
        painter.drawImage(placement.target, image);
        painter.restore();
    }
    painter.end();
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
