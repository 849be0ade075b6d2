#pragma once
// The camera interface of the pipeline. Real backends live in platform/camera; they
// implement the controls below and call deliverFrame with upright frames.
#include "platform/gpu/Node.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <memory>

namespace gpu {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class FlashMode { Off, On, Auto };

class CameraSource : public Output {
public:
    using StillCompletion = std::function<void(QImage image, QString error)>;

    CameraSource();
    ~CameraSource() override;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isRunning() const = 0;

    virtual void setOutputOrientation(Orientation orientation) = 0;
    virtual bool lockForConfiguration() = 0;
    virtual void unlockForConfiguration() = 0;
    virtual bool hasFlash() const = 0;
    virtual void setFlashMode(FlashMode mode) = 0;

    // Captures one full-resolution still, runs it through the pipeline from this
    // camera up to `upToStage` and calls `completion` on the main thread with that
    // stage's output, or with a null image and an error text.
    virtual void captureStill(std::shared_ptr<Output> upToStage, StillCompletion completion) = 0;

protected:
    // Any thread. Queues `frame` as a live frame. If this camera's previous frame is
    // still queued, it is replaced by this one (the newest frame wins).
    void deliverFrame(QImage frame);

    // Any thread. Queues `still` through this camera's targets (not dropped by newer
    // frames), then reads back `upToStage` (this camera itself gives the still) and
    // calls `completion` on the main thread.
    void processStill(QImage still, std::shared_ptr<Output> upToStage, StillCompletion completion);

private:
    struct Inbox;
    std::shared_ptr<Inbox> m_inbox;
};

// A camera driven by hand: frames are pushed by the caller. Used by tests and by
// anything that plays frames from elsewhere.
class ManualCameraSource : public CameraSource {
public:
    void start() override { m_running = true; m_paused = false; }
    void stop() override { m_running = false; }
    void pause() override { m_paused = true; }
    void resume() override { m_paused = false; }
    bool isRunning() const override { return m_running; }
    bool isPaused() const { return m_paused; }

    void setOutputOrientation(Orientation orientation) override { m_orientation = orientation; }
    Orientation outputOrientation() const { return m_orientation; }
    bool lockForConfiguration() override { m_locked = true; return true; }
    void unlockForConfiguration() override { m_locked = false; }
    bool isLockedForConfiguration() const { return m_locked; }
    bool hasFlash() const override { return m_hasFlash; }
    void setHasFlash(bool hasFlash) { m_hasFlash = hasFlash; }
    void setFlashMode(FlashMode mode) override { m_flashMode = mode; }
    FlashMode flashMode() const { return m_flashMode; }

    // Delivers `frame` as a live frame while running and not paused; otherwise
    // drops it. Any thread.
    void pushFrame(QImage frame);

    // The still to capture; the last pushed frame when none is set.
    void setStill(QImage still);
    void captureStill(std::shared_ptr<Output> upToStage, StillCompletion completion) override;

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    bool m_locked = false;
    bool m_hasFlash = false;
    FlashMode m_flashMode = FlashMode::Off;
    Orientation m_orientation = Orientation::Portrait;
    QImage m_still;
    QImage m_lastFrame;
};

} // namespace gpu
