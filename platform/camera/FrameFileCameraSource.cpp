/*
 * Plays a picture or a generated pattern through a FramePlayer, which asks liveFrame for each
 * image and passes it to deliverFrame on its own thread. Running, pausing and the portrait flag
 * live in the player, and the methods here forward to it. The null or non-null m_picture decides
 * between pattern and picture and does not change after construction. Stills are made separately,
 * on the caller's thread, from the full-size picture or the last pattern index.
 */
#include "platform/camera/FrameFileCameraSource.h"

#include "platform/camera/FramePlayer.h"
#include "platform/camera/FrameShaping.h"
#include "platform/camera/TestPattern.h"
#include "platform/image/ImageCodec.h"

#include <QCoreApplication>

namespace camera {

namespace {

bool isPortrait(gpu::Orientation o)
{
    return o == gpu::Orientation::Portrait || o == gpu::Orientation::PortraitUpsideDown;
}

// Queues the call on the application object's thread, so it runs after the caller has returned,
// even when the caller is already on that thread. Without an application object the call is
// dropped.
void later(std::function<void()> call)
{
    if (QObject* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<FrameFileCameraSource> FrameFileCameraSource::fromFile(const QString& path, QString* error)
{
    imageio::DecodedImage decoded = imageio::decodeFile(path);
    if (!decoded) {
        // The decoder's own message is preferred, and the general text for the error code fills in
        // when that is empty.
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, decoded.message.isEmpty()
                                                            ? imageio::errorMessage(decoded.error)
                                                            : decoded.message);
        return nullptr;
    }
    if (error)
        error->clear();
    return fromImage(std::move(decoded.image));
}

std::shared_ptr<FrameFileCameraSource> FrameFileCameraSource::fromImage(QImage picture)
{
    // A null picture must stop here, because the constructor would take it as a request for the
    // test pattern.
    if (picture.isNull())
        return nullptr;
    // Copies of an image inherit its pixel ratio, so it is reset once here to make frames count
    // plain pixels.
    picture.setDevicePixelRatio(1.0);
    return std::make_shared<FrameFileCameraSource>(toFrameFormat(picture));
}

std::shared_ptr<FrameFileCameraSource> FrameFileCameraSource::testPattern()
{
    return std::make_shared<FrameFileCameraSource>(QImage());
}

FrameFileCameraSource::FrameFileCameraSource(QImage picture)
    : m_picture(std::move(picture))
{
    // Both callbacks use this object, but no thread exists until start, so the player can be built
    // inside the constructor.
    m_player = std::make_unique<FramePlayer>(
        [this](qint64 index, bool portrait) { return liveFrame(index, portrait); },
        [this](const QImage& frame) { deliverFrame(frame); });
    m_player->setPortrait(isPortrait(m_orientation));
}

FrameFileCameraSource::~FrameFileCameraSource()
{
    // The player's thread calls deliverFrame: stop it before the base goes.
    m_player.reset();
}

QImage FrameFileCameraSource::liveFrame(qint64 index, bool portrait)
{
    if (isTestPattern())
        return testPatternFrame(testPatternSize(portrait), index);
    // Guards the two cached images. Each shape is computed once from the unchanging picture and
    // then shared by later frames. A 4000x3000 picture gives 1280x960 in landscape; in portrait it
    // is cut to 2250x3000 and scaled to 960x1280. The format conversion comes last because smooth
    // scaling may change the pixel format.
    std::lock_guard lock(m_mutex);
    QImage& cached = portrait ? m_livePortrait : m_liveLandscape;
    if (cached.isNull())
        cached = toFrameFormat(limitLongerSide(cropToPhotoAspect(m_picture, portrait), kLiveFrameSide));
    return cached;
}

QImage FrameFileCameraSource::currentStill() const
{
    // The player's flag is read rather than m_orientation, so the still follows the same shape as
    // the live frames.
    const bool portrait = m_player->portrait();
    // The last index is -1 before the first frame, and the still then shows pattern frame 0.
    if (isTestPattern())
        return testPatternFrame(testPatternSize(portrait), std::max<qint64>(0, m_player->lastIndex()));
    return cropToPhotoAspect(m_picture, portrait);
}

void FrameFileCameraSource::start()
{
    m_player->start();
}

void FrameFileCameraSource::stop()
{
    m_player->stop();
}

void FrameFileCameraSource::pause()
{
    m_player->pause();
}

void FrameFileCameraSource::resume()
{
    m_player->resume();
}

bool FrameFileCameraSource::isRunning() const
{
    return m_player->isRunning();
}

bool FrameFileCameraSource::isPaused() const
{
    return m_player->isPaused();
}

void FrameFileCameraSource::setOutputOrientation(gpu::Orientation orientation)
{
    m_orientation = orientation;
    // The frame thread reads only the player's own flag, which is set under the player's mutex.
    m_player->setPortrait(isPortrait(orientation));
}

gpu::Orientation FrameFileCameraSource::outputOrientation() const
{
    return m_orientation;
}

bool FrameFileCameraSource::lockForConfiguration()
{
    return true;
}

void FrameFileCameraSource::unlockForConfiguration()
{
}

bool FrameFileCameraSource::hasFlash() const
{
    return false;
}

void FrameFileCameraSource::setFlashMode(gpu::FlashMode)
{
}

void FrameFileCameraSource::captureStill(std::shared_ptr<gpu::Output> upToStage, StillCompletion completion)
{
    if (!completion)
        return;
    // The refusal is queued, so the completion does not run inside this call.
    if (!isRunning()) {
        later([completion] { completion({}, QCoreApplication::translate("camera", "The camera is not running.")); });
        return;
    }
    processStill(currentStill(), std::move(upToStage), std::move(completion));
}

qint64 FrameFileCameraSource::framesDelivered() const
{
    return m_player->framesDelivered();
}

} // namespace camera
