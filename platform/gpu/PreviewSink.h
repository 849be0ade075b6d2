#pragma once
// Where finished frames are shown. A preview view implements presentFrame; the
// pipeline calls it on the main thread with each frame of the stage it is connected
// to. If the main thread falls behind, frames not yet presented are replaced by the
// newest one, so only the newest pending frame is shown.
#include "platform/gpu/Node.h"

#include <QImage>

#include <memory>
#include <mutex>

namespace gpu {

class PreviewSink : public Target {
public:
    PreviewSink();
    ~PreviewSink() override;

    // Main thread. `frame` is in the format windows are drawn in, so that showing it
    // is a plain copy: Format_RGB32 when it is opaque, Format_ARGB32_Premultiplied
    // otherwise. It is shared: copy it before changing it.
    virtual void presentFrame(const QImage& frame) = 0;

protected:
    void receiveFrame(const Frame& frame, int index) override;

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace gpu
