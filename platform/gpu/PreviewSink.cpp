/*
 * Hands rendered frames to the main thread through a one-slot mailbox. receiveFrame converts the
 * frame on the calling thread, stores it under the mailbox lock and posts a call only if none is
 * waiting. The posted call empties the slot and presents what it found.
 */
#include "platform/gpu/PreviewSink.h"

#include "platform/gpu/detail/Internal.h"

namespace gpu {

struct PreviewSink::Mailbox {
    std::mutex mutex;
    QImage pending;
    bool posted = false;
};

PreviewSink::PreviewSink() : m_mailbox(std::make_shared<Mailbox>()) {}

PreviewSink::~PreviewSink() = default;

void PreviewSink::receiveFrame(const Frame& frame, int)
{
    QImage image = detail::materialiseForDisplay(frame.node());
    if (image.isNull())
        return;
    const std::shared_ptr<Mailbox> mailbox = m_mailbox;
    // Held weakly, so a sink destroyed before the posted call runs is skipped; the mailbox itself
    // lives on in the call.
    const std::weak_ptr<Target> self = weak_from_this();
    {
        std::lock_guard lock(mailbox->mutex);
        mailbox->pending = std::move(image);
        if (mailbox->posted)
            return; // the posted call will present this newer frame
        mailbox->posted = true;
    }
    detail::postToMain([mailbox, self] {
        QImage next;
        {
            std::lock_guard lock(mailbox->mutex);
            next = std::move(mailbox->pending);
            mailbox->pending = QImage();
            mailbox->posted = false;
        }
        const std::shared_ptr<Target> target = self.lock();
        if (target && !next.isNull())
            static_cast<PreviewSink*>(target.get())->presentFrame(next);
    });
}

} // namespace gpu
