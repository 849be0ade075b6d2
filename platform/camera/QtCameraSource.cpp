/*
 * Adapts a VideoInputSession to the camera interface of the pipeline. The session owns the device
 * side and calls back with images, which go to deliverFrame; control calls travel the other way,
 * with orientation and flash mode translated first. The full orientation is kept here, since the
 * session is told only whether it is portrait. Stills come back from the session through a
 * callback and continue through processStill.
 */
#include "platform/camera/QtCameraSource.h"

#include "platform/camera/VideoInputSession.h"

#include <QCoreApplication>

namespace camera {

namespace {

bool isPortrait(gpu::Orientation o)
{
    return o == gpu::Orientation::Portrait || o == gpu::Orientation::PortraitUpsideDown;
}

QCamera::FlashMode toQt(gpu::FlashMode mode)
{
    switch (mode) {
    case gpu::FlashMode::Off: return QCamera::FlashOff;
    case gpu::FlashMode::On: return QCamera::FlashOn;
    case gpu::FlashMode::Auto: return QCamera::FlashAuto;
    }
    // Reached only by a value outside the enumeration, which is treated as automatic.
    return QCamera::FlashAuto;
}

gpu::FlashMode fromQt(QCamera::FlashMode mode)
{
    switch (mode) {
    case QCamera::FlashOff: return gpu::FlashMode::Off;
    case QCamera::FlashOn: return gpu::FlashMode::On;
    case QCamera::FlashAuto: return gpu::FlashMode::Auto;
    }
    return gpu::FlashMode::Auto;
}

} // namespace

std::shared_ptr<QtCameraSource> QtCameraSource::create(const QCameraDevice& device)
{
    return std::make_shared<QtCameraSource>(device);
}

QtCameraSource::QtCameraSource(const QCameraDevice& device)
{
    // The callback uses this object, so the session must not outlive it; the destructor sees to
    // that order.
    m_session = std::make_unique<VideoInputSession>(device, [this](const QImage& frame) { deliverFrame(frame); });
    // The session gets the starting orientation explicitly, so it does not depend on a default of
    // its own.
    m_session->setPortrait(isPortrait(m_orientation));
}

QtCameraSource::~QtCameraSource()
{
    // The session's worker calls deliverFrame: it must be gone before the
    // base class is.
    m_session.reset();
}

void QtCameraSource::start()
{
    m_session->start();
}

void QtCameraSource::stop()
{
    m_session->stop();
}

void QtCameraSource::pause()
{
    m_session->pause();
}

void QtCameraSource::resume()
{
    m_session->resume();
}

bool QtCameraSource::isRunning() const
{
    return m_session->isRunning();
}

bool QtCameraSource::isPaused() const
{
    return m_session->isPaused();
}

void QtCameraSource::setOutputOrientation(gpu::Orientation orientation)
{
    m_orientation = orientation;
    // Upside-down portrait counts as portrait and both landscape directions as landscape, so
    // turning by 180 degrees does not change the frame shape.
    m_session->setPortrait(isPortrait(orientation));
}

gpu::Orientation QtCameraSource::outputOrientation() const
{
    return m_orientation;
}

bool QtCameraSource::lockForConfiguration()
{
    // Availability is asked anew on each call, so the answer can differ from an earlier one.
    m_locked = m_session->isAvailable();
    return m_locked;
}

void QtCameraSource::unlockForConfiguration()
{
    m_locked = false;
}

bool QtCameraSource::hasFlash() const
{
    return m_session->hasFlash();
}

void QtCameraSource::setFlashMode(gpu::FlashMode mode)
{
    m_session->setFlashMode(toQt(mode));
}

gpu::FlashMode QtCameraSource::flashMode() const
{
    // This is the mode asked for, which can be set even while no flash is known.
    return fromQt(m_session->wantedFlashMode());
}

void QtCameraSource::captureStill(std::shared_ptr<gpu::Output> upToStage, StillCompletion completion)
{
    // With nobody to receive the result, no photo is requested from the session.
    if (!completion)
        return;
    // The session answers on the main thread, and so does processStill.
    m_session->captureStill([this, upToStage = std::move(upToStage), completion](QImage still, QString error) mutable {
        // A null still means failure. The session's own error text is passed on, and a general
        // sentence is used only when that text is empty.
        if (still.isNull()) {
            completion({}, error.isEmpty() ? QCoreApplication::translate("camera", "The camera delivered no photo.") : error);
            return;
        }
        // The captured stage and completion are moved out, so this callback is good for one answer
        // only.
        processStill(std::move(still), std::move(upToStage), std::move(completion));
    });
}

QCameraDevice QtCameraSource::device() const
{
    return m_session->device();
}

QSize QtCameraSource::stillResolution() const
{
    return m_session->stillResolution();
}

QVideoSink* QtCameraSource::videoSink() const
{
    return m_session->videoSink();
}

void QtCameraSource::waitForFrameDelivery()
{
    m_session->waitForFrameDelivery();
}

} // namespace camera
