#include "edit/ShareImage.h"

#include "edit/ImageFilter.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"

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
