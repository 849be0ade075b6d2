#pragma once
// One video input driven through Qt Multimedia: live frames read from a
// video sink, converted off the GUI thread into upright 8-bit frames of the
// photo preset's shape, and single stills taken with an image capture.
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QImageCapture;
class QMediaCaptureSession;
class QTimer;
class QVideoSink;

namespace camera {

class LatestFrameWorker;

class VideoInputSession {
public:
    // Called on a worker thread with each frame that is not dropped.
    using FrameHandler = std::function<void(const QImage&)>;
    // Called on the main thread: the still, or a null image and why.
    using StillHandler = std::function<void(QImage still, QString error)>;

    static constexpr std::chrono::milliseconds kDefaultStillTimeout{10000};

    // A null device gives a session whose camera is unavailable: it takes
    // no stills, but frames put into videoSink() still flow, which is how
    // the frame path is exercised without a webcam.
    VideoInputSession(const QCameraDevice& device, FrameHandler onFrame);
    ~VideoInputSession();

    VideoInputSession(const VideoInputSession&) = delete;
    VideoInputSession& operator=(const VideoInputSession&) = delete;

    QCameraDevice device() const;
    bool isAvailable() const;

    void start();
    // Returns once no frame is being delivered. A still not yet taken fails:
    // its handler is called, later, with an error.
    void stop();
    // Returns once no frame is being delivered; none is until resume.
    void pause();
    void resume();
    bool isRunning() const;
    bool isPaused() const;

    void setPortrait(bool portrait);
    bool portrait() const;

    // Known only once the camera is active.
    bool hasFlash() const;
    // Remembered and applied whenever the camera becomes active and
    // supports it; automatic by default.
    void setFlashMode(QCamera::FlashMode mode);
    QCamera::FlashMode wantedFlashMode() const;

    // The resolution asked of the image capture: the largest the device
    // offers, or invalid when it names none.
    QSize stillResolution() const;

    // Main thread. Takes one still; `done` is always called exactly once,
    // later, on the main thread.
    void captureStill(StillHandler done, std::chrono::milliseconds timeout = kDefaultStillTimeout);
    bool isCapturingStill() const;

    // Blocks until the frame being converted, if any, has been delivered.
    void waitForFrameDelivery();

    // Where the camera's frames arrive; tests put frames in here themselves.
    QVideoSink* videoSink() const;
    // Frames dropped because the converter was still busy.
    qint64 droppedFrames() const;

private:
    void handleFrame(const QVideoFrame& frame);
    void finishStill(QImage still, QString error);
    void failStillLater(const QString& error);
    bool liveFramesWanted() const;
    void applyFlashMode();

    QCameraDevice m_device;
    FrameHandler m_onFrame;
    std::unique_ptr<QObject> m_context; // owns the Qt objects and connections
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QImageCapture* m_imageCapture = nullptr;
    QVideoSink* m_sink = nullptr;
    QTimer* m_stillTimer = nullptr;
    QSize m_stillResolution;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_portrait{true};
    QCamera::FlashMode m_flashMode = QCamera::FlashAuto;

    int m_stillId = -1;
    StillHandler m_stillDone;

    std::unique_ptr<LatestFrameWorker> m_worker;
    // Guards handing frames to the worker against the session closing
    // while a frame is being emitted on a capture thread.
    std::mutex m_offerMutex;
    bool m_closing = false;
};

} // namespace camera
