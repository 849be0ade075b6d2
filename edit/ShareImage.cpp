#include "edit/ShareImage.h"

#include "edit/ImageFilter.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/ResourceImage.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"

QImage buildExportLight(const ImageInfo& info, QSize size)
{
    QImage light = resourceImage(QStringLiteral("Rays%1.jpg").arg(info.light()));
    if (light.isNull())
        return {};
    light = ImageFilter::resize(light, QSizeF(size));
    if (info.verticalFlip())
        light = ImageFilter::mirrorTopBottom(std::move(light));
    if (info.horizontalFlip())
        light = ImageFilter::mirrorLeftRight(std::move(light));
    if (info.rotate() != 0.0f)
        light = ImageFilter::turn(std::move(light), info.rotate());
    return light;
}

QImage composeLitPhoto(QImage photo, const ImageInfo& info)
{
    if (photo.isNull())
        return {};
    const QSize size = photo.size();

    QImage light = buildExportLight(info, size);
    if (light.isNull())
        return {};

    // From here on only the sources hold the pixels.
    auto lightSource = gpu::StillImageSource::create(std::move(light));
    auto photoSource = gpu::StillImageSource::create(std::move(photo));

    auto lightFilter = LightHueFilter::create();
    lightFilter->setHue(info.hue());
    lightFilter->setOpacity(info.opacity());
    auto photoFilter = PhotoLookupFilter::initWithIndex(info.filter());

    lightSource->addTarget(lightFilter);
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
