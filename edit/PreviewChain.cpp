// The live preview chain of the main screen: camera -> crop -> photo filter and
// light picture -> light stage, both into the screen blend shown by the preview.
#include "app/ViewController.h"

#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "platform/camera/CameraFactory.h"
#include "platform/kit/GestureRecognizer.h"

namespace {

ViewController::CameraFactory& cameraFactory()
{
    static ViewController::CameraFactory factory;
    return factory;
}

} // namespace

void ViewController::setCameraFactory(CameraFactory factory)
{
    cameraFactory() = std::move(factory);
}

QRectF ViewController::previewFrame(int uiType)
{
    return uiType == 2 ? QRectF(0, 0, 668, 668) : QRectF(0, 0, 320, 320);
}

QRectF ViewController::cropRegion(int uiType)
{
    // Phones get portrait 3:4 frames: the middle square. Tablets get landscape
    // 4:3 frames: the square at the top-left corner (167/256 of the width,
    // 167/192 of the height, as single-precision numbers).
    if (uiType == 2)
        return QRectF(0.0, 0.0, double(0.65234375f), double(0.8697917f));
    return QRectF(0.0, 0.125, 1.0, 0.75);
}

void ViewController::buildPreviewChain()
{
    captureView = new PreviewView(previewFrame(uiType));
    view()->addSubview(captureView);
    // The preview's single tap selects and deselects captions; its handler comes
    // with the captions.
    previewTap = new kit::TapGestureRecognizer();
    captureView->addGestureRecognizer(previewTap);

    photoFilter = PhotoLookupFilter::initWithIndex(0);
    lightFilter = LightHueFilter::create();
    cropFilter = std::make_shared<gpu::CropStage>(cropRegion(uiType));
    cropFilter->addTarget(photoFilter);

    lastLight = ImageFilter::resizeHD(resourceImage(QStringLiteral("Rays1.jpg")), captureView->bounds().size());
    lightPicture = gpu::StillImageSource::create(lastLight);
    lightPicture->addTarget(lightFilter);

    blendFilter = std::make_shared<gpu::ScreenBlendStage>();
    lightFilter->addTarget(blendFilter); // input 0: the light path
    photoFilter->addTarget(blendFilter); // input 1: the photo path
    blendFilter->addTarget(captureView->sink());

    setStillCamera();
    lightPicture->processImage();
}

void ViewController::setStillCamera()
{
    const CameraFactory& factory = cameraFactory();
    stillCamera = factory ? factory() : camera::createBackCamera();
    if (!stillCamera)
        return;
    stillCamera->setOutputOrientation(cameraOrientation(interfaceOrientation));
    stillCamera->lockForConfiguration();
    if (stillCamera->hasFlash())
        stillCamera->setFlashMode(gpu::FlashMode::Auto);
    stillCamera->unlockForConfiguration();
    stillCamera->addTarget(cropFilter);
    stillCamera->start();
}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    Q_UNUSED(duration);
    interfaceOrientation = orientation;
    if (stillCamera)
        stillCamera->setOutputOrientation(cameraOrientation(orientation));
}
