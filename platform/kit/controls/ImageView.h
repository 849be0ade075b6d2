#pragma once
// A view showing an image, stretched or fitted to its bounds. Image views take
// no touches by default.
#include "platform/kit/View.h"

#include <QImage>

#include <vector>

namespace kit {

enum class ContentMode {
    ScaleToFill, // stretched to the bounds
    AspectFit,   // whole image, centred, letterboxed
    AspectFill,  // bounds covered, centred, the rest cut off when clipping
    Center,      // natural size, centred
    TopLeft,     // natural size at the top-left corner
};

class ImageView : public View
{
    Q_OBJECT
public:
    explicit ImageView(const QRectF& frame = QRectF());
    // A view the image's size in points (its pixels over its devicePixelRatio).
    explicit ImageView(const QImage& image);
    ~ImageView() override;

    QImage image() const { return m_image; }
    // scale: the image's pixels per point; 0 keeps its devicePixelRatio.
    void setImage(const QImage& image, qreal scale = 0);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // The image's size in points.
    QSizeF imageSize() const;
    // Where the image is drawn for the current bounds and mode.
    QRectF imageRect() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void draw(QPainter* painter, const QRectF& bounds) override;

private:
    const QImage& levelFor(qreal pixelWidth) const;

    QImage m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    // Halved copies made on demand, so a large photo shown small is not
    // resampled from full size on every frame.
    mutable std::vector<QImage> m_levels;
};

} // namespace kit
