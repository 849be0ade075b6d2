/*
 * Picks a video input and its formats by plain rules over lists, with no device access or shared
 * state. Two functions answer with an index into the caller's list, or -1, and the third with a
 * size. Ties go to the earlier entry, except that equal pixel counts go to the wider still.
 */
#include "platform/camera/VideoInputChoice.h"

#include <tuple>

namespace camera {

int chooseVideoInput(const std::vector<VideoInputInfo>& inputs, const QString& preferred)
{
    if (inputs.empty())
        return -1;
    if (!preferred.isEmpty()) {
        // Exact matches are sought through the whole list first, so a later exact name beats an
        // earlier one that differs in case.
        for (size_t i = 0; i < inputs.size(); ++i)
            if (QString::fromUtf8(inputs[i].id) == preferred || inputs[i].description == preferred)
                return int(i);
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].description.compare(preferred, Qt::CaseInsensitive) == 0)
                return int(i);
    }
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].facesBack)
            return int(i);
    return 0;
}

int choosePreviewFormat(const std::vector<VideoFormatInfo>& formats)
{
    constexpr qint64 kLargestArea = 1920LL * 1440LL;
    constexpr float kSmooth = 20.0f;
    int best = -1;
    // Tuples compare left to right: smooth, within the limit, 4:3, then area. So 1280 × 960 at 30
    // beats 1920 × 1080 at 30 on shape, despite fewer pixels, and 640 × 480 at 30 beats 1920 ×
    // 1440 at 15.
    std::tuple<bool, bool, bool, qint64> bestScore;
    for (size_t i = 0; i < formats.size(); ++i) {
        const QSize r = formats[i].resolution;
        if (r.isEmpty())
            continue;
        const qint64 area = qint64(r.width()) * r.height();
        const bool fits = area <= kLargestArea;
        // Within the limit bigger is better; beyond it, the smaller the better.
        const auto score = std::make_tuple(formats[i].maxFrameRate >= kSmooth, fits,
                                           qint64(r.width()) * 3 == qint64(r.height()) * 4,
                                           fits ? area : -area);
        // The first usable format must be taken outright: a slow, oversized one has a negative
        // area and would lose to the default score.
        if (best < 0 || score > bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

QSize largestResolution(const QList<QSize>& resolutions)
{
    QSize best;
    qint64 bestArea = 0;
    for (const QSize& r : resolutions) {
        const qint64 area = r.isEmpty() ? 0 : qint64(r.width()) * r.height();
        // 1600 × 1200 and 1200 × 1600 tie on area, and the wider wins.
        if (area > bestArea || (area == bestArea && area > 0 && r.width() > best.width())) {
            best = r;
            bestArea = area;
        }
    }
    return best;
}

} // namespace camera
