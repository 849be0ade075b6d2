#pragma once
// A camera for machines without one: it plays a still picture, or a
// generated moving test pattern, as camera frames at 30 frames a second on
// its own thread.
//
// Live frames have the photo preset's 4:3 shape for the orientation (3:4 in
// portrait): a picture of another shape is cut to its centred 4:3 or 3:4
// rectangle, and scaled so its longer side is at most 1280 pixels, as a
// camera's preview frames are smaller than its stills. A still is the
// current frame at full resolution: the picture's own pixels (cut to the
// shape), or the pattern frame last shown.
#include "platform/gpu/CameraSource.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>

namespace camera {

class FramePlayer;

class FrameFileCameraSource : public gpu::CameraSource {
public:
    // Longest side of a live frame made from a picture.
    static constexpr int kLiveFrameSide = 1280;

    // Decodes the picture (upright, its orientation tag applied). Null, with
    // a sentence in `error`, when it cannot be read.
    static std::shared_ptr<FrameFileCameraSource> fromFile(const QString& path, QString* error = nullptr);
    // A picture already in memory, taken upright as it is.
    static std::shared_ptr<FrameFileCameraSource> fromImage(QImage picture);
    static std::shared_ptr<FrameFileCameraSource> testPattern();

    ~FrameFileCameraSource() override;

    void start() override;
    // Returns once the frame thread has ended.
    void stop() override;
    // Returns once no frame is being delivered.
    void pause() override;
    void resume() override;
    bool isRunning() const override;
    bool isPaused() const;

    // Takes effect with the next frame.
    void setOutputOrientation(gpu::Orientation orientation) override;
    gpu::Orientation outputOrientation() const;
    // Nothing to configure and no flash: the lock always succeeds.
    bool lockForConfiguration() override;
    void unlockForConfiguration() override;
    bool hasFlash() const override;
    void setFlashMode(gpu::FlashMode mode) override;

    // Needs the source to be running (paused is fine); the completion is
    // called later, on the main thread.
    void captureStill(std::shared_ptr<gpu::Output> upToStage, StillCompletion completion) override;

    bool isTestPattern() const { return m_picture.isNull(); }
    qint64 framesDelivered() const;

    // Use the factories above; a null picture plays the test pattern.
    explicit FrameFileCameraSource(QImage picture);

private:
    QImage liveFrame(qint64 index, bool portrait);
    QImage currentStill() const;

    QImage m_picture; // upright, full resolution; null for the test pattern
    mutable std::mutex m_mutex;
    QImage m_liveLandscape; // made on first use
    QImage m_livePortrait;
    gpu::Orientation m_orientation = gpu::Orientation::Portrait;
    std::unique_ptr<FramePlayer> m_player;
};

} // namespace camera
