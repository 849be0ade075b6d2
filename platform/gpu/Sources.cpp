/*
 * Turns still images and camera frames into graph nodes and delivers them downstream from jobs on
 * the processing queue. Each source shares a small block with its queued jobs; the block points
 * back to the source, and the destructor clears that pointer under the graph lock, so a late job
 * finds null instead of a dead object. Stills coalesce by moving their queued job, camera frames
 * by replacing the waiting image. Results for callers go back through the main thread's event
 * loop.
 */
#include "platform/gpu/Sources.h"

#include "platform/gpu/Pipeline.h"
#include "platform/gpu/Resize.h"
#include "platform/gpu/Stages.h"
#include "platform/gpu/detail/Internal.h"

#include <QCoreApplication>

#include <algorithm>

namespace gpu {

using detail::graphMutex;

// Queues `fn` even when called on the main thread, so it runs after the caller has returned to the
// event loop. Without an application object or with an empty function the call is dropped.
void detail::postToMain(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// StillImageSource

// Shared with queued renders, which must not outlive the source's pixels' owner.
struct StillImageSource::Pending {
    std::shared_ptr<detail::Queue::Job> job; // under the queue's lock
    StillImageSource* owner = nullptr;      // under the graph lock
};

std::shared_ptr<StillImageSource> StillImageSource::create(QImage image)
{
    return std::make_shared<StillImageSource>(std::move(image));
}

StillImageSource::StillImageSource(QImage image) : m_pending(std::make_shared<Pending>())
{
    m_pending->owner = this;
    // A null image leaves m_frame empty, which makes processImage do nothing and image() return
    // null.
    if (image.isNull())
        return;
    image = detail::toPipelineFormat(std::move(image));
    const int limit = Pipeline::shared().maxTextureSide();
    const int w = image.width(), h = image.height();
    // With a limit of 8192, a 10000 x 5000 image becomes 8192 x 4096. The lower bound of 1 matters
    // for thin strips: 20000 x 1 would otherwise round to a height of 0.
    if (std::max(w, h) > limit) {
        const QSize scaled = w >= h ? QSize(limit, std::max(1, qRound(double(h) * limit / w)))
                                    : QSize(std::max(1, qRound(double(w) * limit / h)), limit);
        image = resizeBilinear(image, scaled);
    }
    m_frame = Frame(detail::makeImageNode(std::move(image), false));
}

StillImageSource::~StillImageSource()
{
    // Waits for a delivery in progress, which holds the same lock, before the owner is cleared.
    std::lock_guard lock(graphMutex());
    m_pending->owner = nullptr;
}

void StillImageSource::processImage()
{
    if (!m_frame)
        return;
    const std::shared_ptr<Pending> pending = m_pending;
    // The job captures only the shared block, not `this`, because the source may be destroyed
    // while the job is queued.
    Pipeline::shared().queue().postCoalesced(pending->job, [pending] {
        std::lock_guard lock(graphMutex());
        if (StillImageSource* self = pending->owner)
            self->deliver(self->m_frame);
    });
}

QSize StillImageSource::outputSize() const
{
    return m_frame.size();
}

QImage StillImageSource::image() const
{
    return m_frame ? m_frame.node()->image() : QImage();
}

// ---------------------------------------------------------------------------
// CameraSource

struct CameraSource::Inbox {
    std::mutex mutex;
    QImage pending;        // under `mutex`
    bool queued = false;   // under `mutex`
    CameraSource* owner = nullptr; // under the graph lock
};

CameraSource::CameraSource() : m_inbox(std::make_shared<Inbox>())
{
    m_inbox->owner = this;
}

CameraSource::~CameraSource()
{
    std::lock_guard lock(graphMutex());
    m_inbox->owner = nullptr;
}

void CameraSource::deliverFrame(QImage frame)
{
    frame = detail::toPipelineFormat(std::move(frame));
    if (frame.isNull())
        return;
    const std::shared_ptr<Inbox> inbox = m_inbox;
    {
        std::lock_guard lock(inbox->mutex);
        inbox->pending = std::move(frame);
        if (inbox->queued)
            return; // the queued render takes this newer frame instead
        // Set before the lock is released, so a second frame arriving now sees a job on its way
        // and only replaces the image.
        inbox->queued = true;
    }
    Pipeline::shared().enqueue([inbox] {
        // The graph lock is taken before the inbox lock. deliverFrame holds the inbox lock only
        // for the swap, so a camera thread does not wait for a whole render.
        std::lock_guard graph(graphMutex());
        QImage next;
        {
            std::lock_guard lock(inbox->mutex);
            next = std::move(inbox->pending);
            inbox->pending = QImage();
            // Cleared together with taking the image: a frame that arrives during the render below
            // queues a new job.
            inbox->queued = false;
        }
        if (inbox->owner && !next.isNull())
            inbox->owner->deliver(Frame(detail::makeImageNode(std::move(next), true)));
    });
}

void CameraSource::processStill(QImage still, std::shared_ptr<Output> upToStage, StillCompletion completion)
{
    still = detail::toPipelineFormat(std::move(still));
    const std::shared_ptr<Inbox> inbox = m_inbox;
    Pipeline::shared().enqueue([inbox, still, upToStage, completion] {
        QImage result;
        QString error;
        {
            std::lock_guard graph(graphMutex());
            CameraSource* self = inbox->owner;
            auto* stage = dynamic_cast<Stage*>(upToStage.get());
            if (!self) {
                error = QStringLiteral("The camera was released before its still was processed.");
            } else if (still.isNull()) {
                // Asking for the camera itself as the output returns the still unprocessed,
                // without delivering it to the graph.
                error = QStringLiteral("The camera delivered no still.");
            } else if (upToStage.get() == static_cast<Output*>(self)) {
                result = detail::toRgba(still);
            } else if (!stage) {
                error = QStringLiteral("The still cannot be read back from that output.");
            } else {
                // deliver runs the connected stages before it returns, so comparing counts shows
                // whether the still got through: 7 before and 8 after means the stage's current
                // frame comes from this still. An unchanged count means its output is an older
                // picture.
                const int before = stage->renderCount();
                self->deliver(Frame(detail::makeImageNode(still, true)));
                if (stage->renderCount() == before)
                    error = QStringLiteral("The still did not reach the stage.");
                else
                    result = detail::toRgba(detail::materialise(stage->currentFrame().node()));
                if (result.isNull() && error.isEmpty())
                    error = QStringLiteral("The still could not be processed.");
            }
        }
        if (completion)
            detail::postToMain([completion, result, error] { completion(result, error); });
    });
}

// ---------------------------------------------------------------------------
// ManualCameraSource

void ManualCameraSource::pushFrame(QImage frame)
{
    // Frames pushed while stopped or paused are dropped and do not become the fallback still
    // either.
    if (!m_running || m_paused)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_lastFrame = frame;
    }
    deliverFrame(std::move(frame));
}

void ManualCameraSource::setStill(QImage still)
{
    std::lock_guard lock(m_mutex);
    m_still = std::move(still);
}

void ManualCameraSource::captureStill(std::shared_ptr<Output> upToStage, StillCompletion completion)
{
    QImage still;
    {
        std::lock_guard lock(m_mutex);
        // A still set explicitly wins over the last pushed frame.
        still = m_still.isNull() ? m_lastFrame : m_still;
    }
    if (still.isNull()) {
        // Posted instead of called directly, so the completion runs after captureStill has
        // returned, as it does on the successful path.
        if (completion)
            detail::postToMain([completion] { completion(QImage(), QStringLiteral("The camera has no frame to capture.")); });
        return;
    }
    processStill(std::move(still), std::move(upToStage), std::move(completion));
}

} // namespace gpu
