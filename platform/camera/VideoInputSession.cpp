/*
 * Drives one camera: live frames go from the video sink to a worker, which converts them and calls
 * the frame handler, while stills go through the image capture and end in a one-off handler.
 * Atomic flags for running, paused and portrait are shared between the controlling thread and the
 * frame path. A pending still is represented by a non-empty m_stillDone, and whichever event ends
 * it first clears that handler, so later events for the same photo are ignored.
 */
#include "platform/camera/VideoInputSession.h"

#include "platform/camera/FrameShaping.h"
#include "platform/camera/LatestFrameWorker.h"
#include "platform/camera/VideoInputChoice.h"

#include <QCoreApplication>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace camera {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("camera", text);
}

// Runs `call` on the main thread after the current event has been handled,
// even if the object that asked for it is gone by then.
void later(std::function<void()> call)
{
    QObject* app = QCoreApplication::instance();
    // Without an application object there is nowhere to queue the call, so it is dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

VideoInputSession::VideoInputSession(const QCameraDevice& device, FrameHandler onFrame)
    : m_device(device)
    , m_onFrame(std::move(onFrame))
    , m_context(std::make_unique<QObject>())
{
    // One object is parent of the Qt objects and context of most connections, so resetting it
    // removes both together.
    QObject* ctx = m_context.get();
    m_sink = new QVideoSink(ctx);
    m_session = new QMediaCaptureSession(ctx);
    m_imageCapture = new QImageCapture(ctx);
    m_stillTimer = new QTimer(ctx);
    m_stillTimer->setSingleShot(true);

    // With a null device m_camera stays null, which is why the other methods test it before use.
    if (!device.isNull()) {
        m_camera = new QCamera(device, ctx);
        const QList<QCameraFormat> formats = device.videoFormats();
        std::vector<VideoFormatInfo> infos;
        infos.reserve(size_t(formats.size()));
        for (const QCameraFormat& f : formats)
            infos.push_back({f.resolution(), f.maxFrameRate()});
        // The infos were filled in the order of the formats, unusable ones included, so the chosen
        // index fits both lists.
        const int chosen = choosePreviewFormat(infos);
        if (chosen >= 0)
            m_camera->setCameraFormat(formats[chosen]);
        m_stillResolution = largestResolution(device.photoResolutions());
        if (m_stillResolution.isValid())
            m_imageCapture->setResolution(m_stillResolution);
        m_session->setCamera(m_camera);

        // Flash support is asked for once the camera is active, so the remembered mode is applied
        // at each activation.
        QObject::connect(m_camera, &QCamera::activeChanged, ctx, [this](bool active) {
            if (active)
                applyFlashMode();
        });
        QObject::connect(m_camera, &QCamera::errorOccurred, ctx, [this](QCamera::Error, const QString& text) {
            if (m_stillDone)
                finishStill({}, text.isEmpty() ? tr("The camera failed.") : text);
        });
    }
    m_session->setImageCapture(m_imageCapture);
    m_session->setVideoSink(m_sink);

    // The worker must exist before the sink is connected, because the connected lambda offers
    // frames to it.
    m_worker = std::make_unique<LatestFrameWorker>([this](const QVideoFrame& f) { handleFrame(f); });

    // Frames may be emitted on a capture thread: hand them straight to the
    // worker without a trip through the GUI thread.
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_sink, [this](const QVideoFrame& frame) {
        // Unwanted frames are turned away before the lock is taken.
        if (!liveFramesWanted())
            return;
        std::lock_guard lock(m_offerMutex);
        if (!m_closing)
            m_worker->offer(frame);
    }, Qt::DirectConnection);

    // One photo can be reported here and through imageCaptured. The first to succeed clears
    // m_stillDone and the other then returns early; the id check keeps out reports from an earlier
    // photo that has already timed out.
    QObject::connect(m_imageCapture, &QImageCapture::imageAvailable, ctx, [this](int id, const QVideoFrame& frame) {
        if (!m_stillDone || id != m_stillId)
            return;
        QImage still = uprightImage(frame);
        // Leave it to imageCaptured when this frame cannot be read.
        if (!still.isNull())
            finishStill(cropToPhotoAspect(still, m_portrait), {});
    });
    QObject::connect(m_imageCapture, &QImageCapture::imageCaptured, ctx, [this](int id, const QImage& image) {
        if (!m_stillDone || id != m_stillId)
            return;
        if (image.isNull())
            finishStill({}, tr("The camera delivered no photo."));
        else
            finishStill(cropToPhotoAspect(toFrameFormat(image), m_portrait), {});
    });
    QObject::connect(m_imageCapture, &QImageCapture::errorOccurred, ctx,
                     [this](int id, QImageCapture::Error, const QString& text) {
        // An error may come while capture() itself runs, before its id is known.
        if (!m_stillDone || (m_stillId >= 0 && id != m_stillId))
            return;
        finishStill({}, text.isEmpty() ? tr("The photo could not be taken.") : text);
    });
    QObject::connect(m_stillTimer, &QTimer::timeout, ctx, [this] {
        if (m_stillDone)
            finishStill({}, tr("The camera took too long to take the photo."));
    });
}

VideoInputSession::~VideoInputSession()
{
    {
        // Taking the lock waits for an offer in progress; a later one sees m_closing and leaves
        // the worker alone, so the worker can be destroyed below.
        std::lock_guard lock(m_offerMutex);
        m_closing = true;
    }
    m_running = false;
    QObject::disconnect(m_sink, nullptr, nullptr, nullptr);
    if (m_camera)
        m_camera->stop();
    m_session->setVideoSink(nullptr);
    m_worker.reset();
    // This must come before m_context is reset, since failStillLater stops the timer that the
    // context owns. The queued call holds a copy of the handler and does not need the session.
    if (m_stillDone)
        failStillLater(tr("The camera was closed before the photo was taken."));
    m_session->setImageCapture(nullptr);
    m_session->setCamera(nullptr);
    m_context.reset();
}

QCameraDevice VideoInputSession::device() const
{
    return m_device;
}

bool VideoInputSession::isAvailable() const
{
    return m_camera && m_camera->isAvailable();
}

void VideoInputSession::start()
{
    // A pause is left in place: after pause() and start(), frames flow again only once resume() is
    // called.
    m_running = true;
    if (m_camera)
        m_camera->start();
}

void VideoInputSession::stop()
{
    // The flag is cleared first, so a frame still being converted is dropped at the second check
    // in handleFrame. Then the waiting frame is discarded and the current one waited for.
    m_running = false;
    m_worker->discardPending();
    m_worker->waitUntilIdle();
    if (m_camera)
        m_camera->stop();
    if (m_stillDone)
        failStillLater(tr("The camera stopped before the photo was taken."));
}

void VideoInputSession::pause()
{
    // The camera itself keeps running, so a still can be taken while the live frames are paused.
    m_paused = true;
    m_worker->discardPending();
    m_worker->waitUntilIdle();
}

void VideoInputSession::resume()
{
    m_paused = false;
}

bool VideoInputSession::isRunning() const
{
    return m_running;
}

bool VideoInputSession::isPaused() const
{
    return m_paused;
}

void VideoInputSession::setPortrait(bool portrait)
{
    m_portrait = portrait;
}

bool VideoInputSession::portrait() const
{
    return m_portrait;
}

bool VideoInputSession::hasFlash() const
{
    return m_camera && m_camera->isActive()
        && (m_camera->isFlashModeSupported(QCamera::FlashAuto) || m_camera->isFlashModeSupported(QCamera::FlashOn));
}

void VideoInputSession::setFlashMode(QCamera::FlashMode mode)
{
    // The mode is kept even while the camera is inactive; the activeChanged handler applies it
    // later.
    m_flashMode = mode;
    if (m_camera && m_camera->isActive())
        applyFlashMode();
}

QCamera::FlashMode VideoInputSession::wantedFlashMode() const
{
    return m_flashMode;
}

void VideoInputSession::applyFlashMode()
{
    // An unsupported mode leaves the camera's setting as it is, and the wish stays remembered.
    if (m_camera && m_camera->isFlashModeSupported(m_flashMode))
        m_camera->setFlashMode(m_flashMode);
}

QSize VideoInputSession::stillResolution() const
{
    return m_stillResolution;
}

void VideoInputSession::captureStill(StillHandler done, std::chrono::milliseconds timeout)
{
    if (!done)
        return;
    // The handler is copied into the queued call, because `done` itself is gone when captureStill
    // returns.
    auto refuse = [&done](const QString& error) { later([done, error] { done({}, error); }); };
    if (m_stillDone)
        return refuse(tr("A photo is already being taken."));
    if (!isAvailable())
        return refuse(tr("There is no camera to take the photo with."));
    if (!m_running || !m_camera->isActive())
        return refuse(tr("The camera is not running."));
    // capture() hands out an id even when it cannot take a photo and then
    // never reports back, so readiness is checked first.
    if (!m_imageCapture->isReadyForCapture())
        return refuse(tr("The camera is not ready to take a photo."));

    // The handler is stored before capture() because an error may be signalled during that call.
    // An id of -1 lets the error handler accept it although the real id is not yet known.
    m_stillDone = std::move(done);
    m_stillId = -1;
    const int id = m_imageCapture->capture();
    if (!m_stillDone)
        return; // failed while capture() ran
    if (id < 0) {
        finishStill({}, tr("The photo could not be taken."));
        return;
    }
    m_stillId = id;
    m_stillTimer->start(timeout);
}

bool VideoInputSession::isCapturingStill() const
{
    return bool(m_stillDone);
}

void VideoInputSession::finishStill(QImage still, QString error)
{
    m_stillTimer->stop();
    // The state is emptied before the handler runs, so the handler may start the next still at
    // once. A moved-from std::function has no defined content, hence the explicit nullptr.
    StillHandler done = std::move(m_stillDone);
    m_stillDone = nullptr;
    m_stillId = -1;
    if (done)
        done(std::move(still), std::move(error));
}

void VideoInputSession::failStillLater(const QString& error)
{
    m_stillTimer->stop();
    StillHandler done = std::move(m_stillDone);
    m_stillDone = nullptr;
    m_stillId = -1;
    // Queued rather than called directly, so the handler does not run in the middle of stop() or
    // the destructor.
    if (done)
        later([done, error] { done({}, error); });
}

void VideoInputSession::waitForFrameDelivery()
{
    m_worker->waitUntilIdle();
}

QVideoSink* VideoInputSession::videoSink() const
{
    return m_sink;
}

qint64 VideoInputSession::droppedFrames() const
{
    return m_worker->droppedCount();
}

bool VideoInputSession::liveFramesWanted() const
{
    return m_running && !m_paused;
}

void VideoInputSession::handleFrame(const QVideoFrame& frame)
{
    // Runs on the worker thread. This first check saves converting a frame that was queued before
    // a pause or stop.
    if (!liveFramesWanted())
        return;
    QImage image = cropToPhotoAspect(uprightImage(frame), m_portrait);
    // Paused or stopped while converting: the frame is no longer wanted.
    if (image.isNull() || !liveFramesWanted())
        return;
    if (m_onFrame)
        m_onFrame(image);
}

} // namespace camera
