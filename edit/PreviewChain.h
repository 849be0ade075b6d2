#pragma once
// The main screen's preview and edit state: the preview view and the chain that
// feeds it, camera -> crop -> photo filter and light picture -> light stage, both
// into the screen blend the preview shows; in edit mode a still of the photo
// takes the camera's place. The edit state (ImageInfo) records the choices the
// export rebuilds the picture from.
//
// The preview view belongs to the view hierarchy (the screen's view deletes it);
// the stages are shared with the pipeline.
#include "edit/ImageInfo.h"
#include "edit/InterfaceOrientation.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/PreviewView.h"
#include "platform/gpu/CameraSource.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>

namespace kit {
class TapGestureRecognizer;
class View;
} // namespace kit

class PreviewChain
{
public:
    PreviewChain();
    // Stops the camera before the chain goes, so no frame is delivered into a
    // half-destroyed graph.
    ~PreviewChain();
    PreviewChain(const PreviewChain&) = delete;
    PreviewChain& operator=(const PreviewChain&) = delete;

    // Builds captureView on `screen` and the chain in capture mode, with the
    // camera turned to `orientation`.
    void buildPreviewChain(kit::View* screen, InterfaceOrientation orientation);
    // Creates the camera source (see setCameraFactory), sets its orientation,
    // configures the flash, connects it to cropFilter and starts it. With no
    // camera, stillCamera stays empty and the preview waits for a photo.
    void setStillCamera();
    // Turns the camera's frames to a new interface orientation.
    void setOrientation(InterfaceOrientation orientation);
    InterfaceOrientation orientation() const { return m_orientation; }

    // What setStillCamera asks for its camera; the default makes the back camera.
    // Set before the view loads (start-up chooses the configured camera, tests a
    // manual one).
    using CameraFactory = std::function<std::shared_ptr<gpu::CameraSource>()>;
    static void setCameraFactory(CameraFactory factory);
    // Preview size in points (320 phones, 668 tablets) and crop region by device.
    static QRectF previewFrame(int uiType);
    static QRectF cropRegion(int uiType);
    // The preview's size in points: its view's, or the device class's before
    // the view is built.
    QSizeF previewSize() const;
    qreal previewWidth() const { return previewSize().width(); }
    // Light n (1 to 50) at the preview's size, as the preview blends it; null
    // when it cannot be loaded.
    QImage previewLight(int n) const;

    // --- Light ---------------------------------------------------------------
    // The light as the preview shows it: the chosen light at the preview's size,
    // turned and mirrored step by step.
    const QImage& lastLight() const { return m_lastLight; }
    void setLastLight(QImage light) { m_lastLight = std::move(light); }
    // Replaces the light source with a fresh one of lastLight and submits it. The
    // old source is disconnected first, so nothing it may still have queued
    // reaches the light stage beside the new one.
    void replaceLightSource();
    // After the light path was submitted: a running camera's next frame shows the
    // change. With a still photo nothing renders unless both still paths deliver,
    // and the lookup stage renders the photo only with its table again.
    void submitPhoto();
    // After the filter's table changed (which submits it): with a still photo the
    // two stills follow, for the stages to render.
    void submitStills();

    // --- Photo (edit mode) ---------------------------------------------------
    // Puts `photo` in the camera's place: a still at the preview's size through
    // the photo filter, rendered at once. A photo replacing the one being edited
    // takes over its place in the chain. The edit state keeps the original.
    void showPhoto(const QImage& photo);
    // Told each time showPhoto has put a new photo in place.
    void setPhotoShownObserver(std::function<void()> observer) { m_photoShown = std::move(observer); }
    // Takes the still out and hands the chain back to the camera. Without a
    // camera the preview is cleared, so no stale photo stays on screen.
    void showCamera();
    // What a tap on the no-camera message does (the album button's action): the
    // empty preview offers it right where the user looks.
    void setNoCameraAction(std::function<void()> action);
    // Disconnects the camera from the chain and stops it (a photo takes over).
    void stopCamera();
    bool hasPhoto() const { return bool(m_photoPicture); }

    // --- Before and after ------------------------------------------------------
    // While on, the preview shows the photo (or the camera's square) as it is,
    // without the light and the filter: the photo's path goes straight to the
    // preview instead of through the lookup and the blend. Captions, which are
    // views over the preview, stay. Neither the edit state nor the stages'
    // settings change, so the export and the picture after release are as
    // before. A new photo or the camera taking over ends it.
    void setShowsOriginal(bool on);
    bool showsOriginal() const { return m_showsOriginal; }
    // The device class the main screen was made for, fixed then; the screen's
    // other parts ask the chain rather than the current device.
    int uiType() const { return m_uiType; }
    bool isTablet() const { return m_tablet; }

    // --- State ---------------------------------------------------------------
    ImageInfo& imageInfo() { return m_imageInfo; }
    const ImageInfo& imageInfo() const { return m_imageInfo; }
    PreviewView* captureView() const { return m_captureView; }
    // The preview's single tap (captions).
    kit::TapGestureRecognizer* previewTap() const { return m_previewTap; }
    const std::shared_ptr<gpu::CameraSource>& stillCamera() const { return m_stillCamera; }
    const std::shared_ptr<gpu::StillImageSource>& lightPicture() const { return m_lightPicture; }
    const std::shared_ptr<gpu::ScreenBlendStage>& blendFilter() const { return m_blendFilter; }
    const std::shared_ptr<PhotoLookupFilter>& photoFilter() const { return m_photoFilter; }
    const std::shared_ptr<LightHueFilter>& lightFilter() const { return m_lightFilter; }
    const std::shared_ptr<gpu::CropStage>& cropFilter() const { return m_cropFilter; }
    const std::shared_ptr<gpu::StillImageSource>& photoPicture() const { return m_photoPicture; }

private:
    int m_uiType;
    bool m_tablet;
    ImageInfo m_imageInfo;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    PreviewView* m_captureView = nullptr;
    kit::TapGestureRecognizer* m_previewTap = nullptr;
    std::shared_ptr<gpu::CameraSource> m_stillCamera;
    std::shared_ptr<gpu::StillImageSource> m_lightPicture;
    std::shared_ptr<gpu::ScreenBlendStage> m_blendFilter;
    std::shared_ptr<PhotoLookupFilter> m_photoFilter;
    std::shared_ptr<LightHueFilter> m_lightFilter;
    std::shared_ptr<gpu::CropStage> m_cropFilter;
    std::shared_ptr<gpu::StillImageSource> m_photoPicture;
    QImage m_lastLight;
    bool m_showsOriginal = false;
    std::function<void()> m_photoShown;
    std::function<void()> m_noCameraAction;
};
