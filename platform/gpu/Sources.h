#pragma once
// Sources feed frames into the pipeline: still images (submitted explicitly) and
// cameras (CameraSource.h).
#include "platform/gpu/CameraSource.h"
#include "platform/gpu/Node.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace gpu {

class StillImageSource : public Output {
public:
    // The image is taken as stored (its pixel grid, no smoothing). An image whose
    // longer side exceeds Pipeline::maxTextureSide() is scaled down, keeping its
    // aspect ratio, until that side equals the limit. RGBA8888 and RGBX8888 images
    // are kept without copying; other formats are converted.
    static std::shared_ptr<StillImageSource> create(QImage image);

    // Queues a render of everything downstream and returns at once. While this
    // source's previous render is still queued (not yet started), the new submit
    // renders nothing of its own: the queued render moves to the back of the queue,
    // so the queue keeps the order of the latest submits and the last state shows.
    void processImage();

    QSize outputSize() const;
    // The image as the source holds it (after any scaling down).
    QImage image() const;

    explicit StillImageSource(QImage image); // use create()
    ~StillImageSource() override;

private:
    Frame m_frame;
    struct Pending;
    std::shared_ptr<Pending> m_pending;
};

} // namespace gpu
