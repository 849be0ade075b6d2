#pragma once
// The back camera over Qt Multimedia. On a desktop there is no "back": the
// configured video input is used, else the first one that says it faces
// back, else the first.
//
// Frames: read from a video sink, converted to upright 8-bit frames on a
// worker thread (never on the GUI thread) and handed to the pipeline; when
// the converter is busy only the newest frame waits. Frames keep the photo
// preset's 4:3 shape; in a portrait orientation they are the middle 3:4 of
// the landscape picture (a desktop webcam does not turn with the emulated
// device, so turning the frames would show the scene on its side).
//
// Flash: Qt knows whether there is one only while the camera is active, so
// hasFlash() is false until then; the wanted flash mode (automatic unless
// set otherwise) is applied each time the camera becomes active and has a
// flash.
//
// Qt has no configuration lock: lockForConfiguration() only says whether
// there is a device to configure, and settings apply at once.
#include "platform/gpu/CameraSource.h"

#include <QCameraDevice>

#include <memory>

class QVideoSink;

namespace camera {

class VideoInputSession;

class QtCameraSource : public gpu::CameraSource {
public:
    // `device` may be null: the source then never delivers a camera frame of
    // its own (frames put into videoSink() still flow) and takes no stills.
    static std::shared_ptr<QtCameraSource> create(const QCameraDevice& device);

    explicit QtCameraSource(const QCameraDevice& device); // use create()
    ~QtCameraSource() override;

    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    bool isRunning() const override;
    bool isPaused() const;

    void setOutputOrientation(gpu::Orientation orientation) override;
    gpu::Orientation outputOrientation() const;
    bool lockForConfiguration() override;
    void unlockForConfiguration() override;
    bool hasFlash() const override;
    void setFlashMode(gpu::FlashMode mode) override;
    gpu::FlashMode flashMode() const;

    // Main thread. The still comes from the image capture at the largest
    // resolution the device offers, in the same shape as the live frames.
    void captureStill(std::shared_ptr<gpu::Output> upToStage, StillCompletion completion) override;

    QCameraDevice device() const;
    QSize stillResolution() const;
    // Where the camera's frames arrive.
    QVideoSink* videoSink() const;
    // Blocks until a frame being converted has been handed to the pipeline.
    void waitForFrameDelivery();

private:
    std::unique_ptr<VideoInputSession> m_session;
    gpu::Orientation m_orientation = gpu::Orientation::Portrait;
    bool m_locked = false;
};

} // namespace camera
