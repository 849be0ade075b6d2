/*
 * Wires the live preview as a graph of stages and switches what feeds it. Camera frames pass
 * through the crop stage into the photo filter, a chosen photo enters at the photo filter
 * directly, and the light joins either one in the blend stage, which feeds the preview's sink.
 * Whether m_photoPicture is set decides between photo and camera handling throughout. A camera
 * keeps delivering frames by itself, while stills render only when submitted, so changes made with
 * a photo in place end in processImage calls. buildPreviewChain comes first, since the other
 * operations rely on the view and stages it creates.
 */
#include "edit/PreviewChain.h"

#include "edit/ImageFilter.h"
#include "edit/ResourceImage.h"
#include "platform/camera/CameraFactory.h"
#include "platform/kit/Device.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Localization.h"

namespace {

PreviewChain::CameraFactory& cameraFactory()
{
    // Built on first use and empty until setCameraFactory fills it; setStillCamera takes an empty
    // factory to mean the back camera.
    static PreviewChain::CameraFactory factory;
    return factory;
}

// What the preview says while it has neither a camera nor a photo to show.
QString noCameraText()
{
    return kit::localized("No camera found. Pick a photo to start.");
}

} // namespace

gpu::Orientation cameraOrientation(InterfaceOrientation orientation)
{
    switch (orientation) {
    case InterfaceOrientation::Portrait:
        return gpu::Orientation::Portrait;
    case InterfaceOrientation::PortraitUpsideDown:
        return gpu::Orientation::PortraitUpsideDown;
    case InterfaceOrientation::LandscapeRight:
        return gpu::Orientation::LandscapeRight;
    case InterfaceOrientation::LandscapeLeft:
        return gpu::Orientation::LandscapeLeft;
    }
    return gpu::Orientation::Portrait;
}

PreviewChain::PreviewChain() : m_uiType(kit::Device::uiType()), m_tablet(kit::Device::isTablet()) {}

PreviewChain::~PreviewChain()
{
    if (m_stillCamera)
        m_stillCamera->stop();
}

void PreviewChain::setCameraFactory(CameraFactory factory)
{
    cameraFactory() = std::move(factory);
}

QRectF PreviewChain::previewFrame(int uiType)
{
    return uiType == 2 ? QRectF(0, 0, 668, 668) : QRectF(0, 0, 320, 320);
}

// On a 1024 by 768 tablet frame the region comes to about 668 by 668, the size of the tablet
// preview.
QRectF PreviewChain::cropRegion(int uiType)
{
    // Phones get portrait 3:4 frames: the middle square. Tablets get landscape
    // 4:3 frames: the square at the top-left corner (167/256 of the width,
    // 167/192 of the height, as single-precision numbers).
    if (uiType == 2)
        return QRectF(0.0, 0.0, double(0.65234375f), double(0.8697917f));
    // A 480 by 640 frame loses 80 rows at the top and 80 at the bottom, which leaves 480 by 480.
    return QRectF(0.0, 0.125, 1.0, 0.75);
}

QSizeF PreviewChain::previewSize() const
{
    return m_captureView ? m_captureView->bounds().size() : previewFrame(m_uiType).size();
}

QImage PreviewChain::previewLight(int n) const
{
    return ImageFilter::resizeHD(resourceImage(QStringLiteral("Rays%1.jpg").arg(n)), previewSize());
}

void PreviewChain::buildPreviewChain(kit::View* screen, InterfaceOrientation orientation)
{
    m_orientation = orientation;
    const int uiType = m_uiType;
    m_captureView = new PreviewView(previewFrame(uiType));
    // The action may have been set before the view existed; setNoCameraAction stores it, and it is
    // handed over here.
    m_captureView->setPlaceholderAction(m_noCameraAction);
    screen->addSubview(m_captureView);
    // The preview's single tap selects and deselects captions; its handler comes
    // with the captions.
    m_previewTap = new kit::TapGestureRecognizer();
    m_captureView->addGestureRecognizer(m_previewTap);

    m_photoFilter = PhotoLookupFilter::initWithIndex(0);
    m_lightFilter = LightHueFilter::create();
    m_cropFilter = std::make_shared<gpu::CropStage>(cropRegion(uiType));
    m_cropFilter->addTarget(m_photoFilter);

    // The view has to exist by now, because previewLight takes its size from the view's bounds.
    m_lastLight = previewLight(1);
    m_lightPicture = gpu::StillImageSource::create(m_lastLight);
    m_lightPicture->addTarget(m_lightFilter);

    m_blendFilter = std::make_shared<gpu::ScreenBlendStage>();
    m_lightFilter->addTarget(m_blendFilter); // input 0: the light path
    m_photoFilter->addTarget(m_blendFilter); // input 1: the photo path
    m_blendFilter->addTarget(m_captureView->sink());

    setStillCamera();
    m_lightPicture->processImage();
}

void PreviewChain::setStillCamera()
{
    const CameraFactory& factory = cameraFactory();
    // A factory that is set but returns null is not replaced by the back camera; the chain then
    // runs without one.
    m_stillCamera = factory ? factory() : camera::createBackCamera();
    if (!m_stillCamera) {
        // The message is held back while a photo is in place, so it does not cover the picture
        // being edited.
        if (m_captureView && !m_photoPicture)
            m_captureView->setShowsFrames(false, noCameraText());
        return;
    }
    m_stillCamera->setOutputOrientation(cameraOrientation(m_orientation));
    m_stillCamera->lockForConfiguration();
    if (m_stillCamera->hasFlash())
        m_stillCamera->setFlashMode(gpu::FlashMode::Auto);
    m_stillCamera->unlockForConfiguration();
    // Connected before the start, so the first frame already has a path to the preview.
    m_stillCamera->addTarget(m_cropFilter);
    m_stillCamera->start();
}

void PreviewChain::setOrientation(InterfaceOrientation orientation)
{
    m_orientation = orientation;
    if (m_stillCamera)
        m_stillCamera->setOutputOrientation(cameraOrientation(orientation));
}

// Submits the light path only. With a photo in place, submitPhoto has to follow before the change
// shows.
void PreviewChain::replaceLightSource()
{
    if (m_lightPicture && m_lightFilter)
        m_lightPicture->removeTarget(m_lightFilter);
    m_lightPicture = gpu::StillImageSource::create(m_lastLight);
    if (m_lightFilter)
        m_lightPicture->addTarget(m_lightFilter);
    m_lightPicture->processImage();
}

void PreviewChain::submitPhoto()
{
    if (!m_photoPicture)
        return;
    m_photoPicture->processImage();
    if (m_photoFilter)
        m_photoFilter->processImage();
}

void PreviewChain::submitStills()
{
    if (!m_photoPicture)
        return;
    if (m_lightPicture)
        m_lightPicture->processImage();
    m_photoPicture->processImage();
}

// A null photo, or a call before the chain is built, leaves everything as it was. The camera stays
// connected here; taking it off the crop stage is stopCamera's job.
void PreviewChain::showPhoto(const QImage& photo)
{
    if (photo.isNull() || !m_captureView || !m_photoFilter)
        return;
    // Must run while m_photoPicture is still the old source, because it moves the sink from that
    // source back to the blend stage.
    setShowsOriginal(false);
    if (m_photoPicture)
        m_photoPicture->removeAllTargets();
    m_photoPicture = gpu::StillImageSource::create(ImageFilter::resizeHD(photo, m_captureView->bounds().size()));
    m_imageInfo.setImage(photo);
    m_captureView->setShowsFrames(true);

    m_photoPicture->addTarget(m_photoFilter);
    m_photoPicture->processImage();
    if (m_lightPicture)
        m_lightPicture->processImage();
    m_photoFilter->processImage();
    // Called last, so the observer already finds the new photo in the chain and in the edit state.
    if (m_photoShown)
        m_photoShown();
}

void PreviewChain::showCamera()
{
    setShowsOriginal(false);
    if (m_photoPicture) {
        m_photoPicture->removeAllTargets();
        // From here hasPhoto is false, and submitPhoto and submitStills return without doing
        // anything.
        m_photoPicture.reset();
    }
    if (m_stillCamera) {
        // Reverses stopCamera, which paused, disconnected and stopped the camera.
        m_stillCamera->addTarget(m_cropFilter);
        m_stillCamera->resume();
        m_stillCamera->start();
    } else if (m_captureView) {
        m_captureView->setShowsFrames(false, noCameraText());
    }
}

void PreviewChain::setNoCameraAction(std::function<void()> action)
{
    m_noCameraAction = std::move(action);
    if (m_captureView)
        m_captureView->setPlaceholderAction(m_noCameraAction);
}

void PreviewChain::stopCamera()
{
    setShowsOriginal(false);
    if (!m_stillCamera)
        return;
    m_stillCamera->pause();
    m_stillCamera->removeTarget(m_cropFilter);
    m_stillCamera->stop();
}

void PreviewChain::setShowsOriginal(bool on)
{
    // A repeated call must stop here: showPhoto, showCamera and stopCamera all pass false even
    // when the original is not showing, and going on would add the sink to the blend stage a
    // second time.
    if (on == m_showsOriginal || !m_captureView || !m_blendFilter)
        return;
    // What feeds the photo filter: the still in edit mode, else the camera's
    // square.
    const bool still = bool(m_photoPicture);
    // Without a photo or a camera nothing would feed the sink once it left the blend stage.
    if (on && !still && !m_stillCamera)
        return;
    const std::shared_ptr<gpu::PreviewSink> sink = m_captureView->sink();
    m_showsOriginal = on;
    if (on) {
        // The sink leaves the blend stage first, so the preview has one source at a time.
        m_blendFilter->removeTarget(sink);
        if (still) {
            m_photoPicture->addTarget(sink);
            // A still has to be submitted to appear, whereas the crop stage passes on the next
            // camera frame by itself.
            m_photoPicture->processImage();
        } else {
            m_cropFilter->addTarget(sink);
        }
        return;
    }
    // Which source took the sink is not recorded, so it is removed from both possible ones.
    if (m_photoPicture)
        m_photoPicture->removeTarget(sink);
    if (m_cropFilter)
        m_cropFilter->removeTarget(sink);
    m_blendFilter->addTarget(sink);
    // The whole chain renders the picture again.
    if (m_photoPicture) {
        // Light, photo and table are all submitted again, as the blend and lookup stages need
        // fresh input on both sides; with a camera, the next frame does this.
        if (m_lightPicture)
            m_lightPicture->processImage();
        m_photoPicture->processImage();
        m_photoFilter->processImage();
    }
}
