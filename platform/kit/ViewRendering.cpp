// Drawing a view and its subviews as one picture: the group effect that
// applies a view's alpha and mask to the whole on screen, and the offscreen
// renderer behind renderToImage(), which draws the model values.
#include "platform/kit/View.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

namespace {
// Larger turned groups are not composed in their own grid.
constexpr qint64 kMaxGroupPixels = 4096 * 4096;
} // namespace

// ---------------------------------------------------------------------------
// Offscreen rendering of a view tree with the model values (renderToImage),
// or with the presentation values, as the window shows them (a group's
// picture).
struct ViewRenderer
{
    static void renderView(QPainter* painter, View* view, bool presentation = false);
    static void renderContent(QPainter* painter, View* view, bool presentation = false);
    static void renderItem(QPainter* painter, QGraphicsItem* item, bool presentation);
    // Keeps of `image` (drawn through `world`) only what the view's mask covers.
    static void applyMask(QImage* image, View* view, const QTransform& world, bool presentation);
    // What item and the items under it that are shown cover, in item's
    // coordinates.
    static QRectF drawnRect(const QGraphicsItem* item);
};

// ---------------------------------------------------------------------------
// Renders a view with its subviews as one picture, then applies the view's
// alpha and mask to the whole, so that overlapping children at half alpha look
// like one half-transparent layer.
class GroupEffect : public QGraphicsEffect
{
public:
    explicit GroupEffect(View* owner) : m_owner(owner) {}
    void setAlpha(qreal alpha)
    {
        if (alpha != m_alpha) {
            m_alpha = alpha;
            update();
        }
    }
    // Forgets the composed picture: the view or one of its subviews (or the
    // mask) may look different now.
    void invalidate() { m_picture.image = QImage(); }

protected:
    void sourceChanged(ChangeFlags flags) override
    {
        Q_UNUSED(flags); // every kind of change may alter the picture
        invalidate();
    }

    void draw(QPainter* painter) override
    {
        const QTransform world = painter->worldTransform();
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (world.isAffine() && world.type() > QTransform::TxScale && drawTurned(painter, world, dpr))
            return;
        Picture& c = m_picture;
        const std::array<qreal, 4> linear{world.m11(), world.m12(), world.m21(), world.m22()};
        // Composing the picture (rendering the subviews, then the mask) costs
        // far more than laying it down: while only the translation changes, as
        // when the view or one of its superviews moves, the picture is laid
        // down again at the nearest whole device pixel (at most half a device
        // pixel off), as turned contents are.
        const bool reuse = !c.image.isNull() && !c.turned && world.isAffine() && c.linear == linear && c.dpr == dpr &&
                           c.hints == painter->renderHints() &&
                           (!c.cut || (world.dx() == c.translation.x() && world.dy() == c.translation.y()));
        QPointF shift;
        if (reuse) {
            const QPointF d((world.dx() - c.translation.x()) * dpr, (world.dy() - c.translation.y()) * dpr);
            shift = QPointF(std::round(d.x()), std::round(d.y())) / dpr;
        } else if (!compose(painter, world, dpr, linear)) {
            return;
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setOpacity(painter->opacity() * m_alpha);
        painter->drawImage(QPointF(c.offset) + shift, c.image);
        painter->restore();
    }

private:
    // Turned (or sheared), the group is composed in its own pixel grid, at the
    // scale it is shown at, and laid down through the turn: while it turns or
    // moves, that one picture serves, and it looks the same whether it was
    // composed just now or before.
    bool drawTurned(QPainter* painter, const QTransform& world, qreal dpr)
    {
        const qreal sx = std::hypot(world.m11(), world.m12()) * dpr;
        const qreal sy = std::hypot(world.m21(), world.m22()) * dpr;
        // Not the effect source's bounding rectangle: Qt keeps the rectangle
        // of a subtree holding another group as that group's device rectangle
        // mapped back, which grows with the turn the subtree had when it was
        // last measured, so the grid would depend on the way it came here.
        const QRectF source =
            m_owner->m_rasterized ? m_owner->m_presentation.bounds : ViewRenderer::drawnRect(m_owner);
        const QSize pixels(int(std::ceil(source.width() * sx - 1e-6)), int(std::ceil(source.height() * sy - 1e-6)));
        if (pixels.isEmpty() || !std::isfinite(sx) || !std::isfinite(sy) ||
            pixels.width() * qint64(pixels.height()) > kMaxGroupPixels)
            return false;
        // Source coordinates to the picture's pixels.
        const QTransform grid = QTransform::fromTranslate(-source.x(), -source.y()) * QTransform::fromScale(sx, sy);
        Picture& c = m_picture;
        if (c.image.isNull() || !c.turned || c.scale != QPointF(sx, sy) || c.source != source ||
            c.hints != painter->renderHints()) {
            c = Picture();
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter ip(&image);
                ip.setRenderHints(painter->renderHints());
                ip.setWorldTransform(grid);
                ViewRenderer::renderContent(&ip, m_owner, true);
            }
            if (m_owner->hasMask())
                ViewRenderer::applyMask(&image, m_owner, grid, true);
            c.image = image;
            c.turned = true;
            c.scale = QPointF(sx, sy);
            c.source = source;
            c.hints = painter->renderHints();
        }
        painter->save();
        painter->setWorldTransform(grid.inverted() * world);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setOpacity(painter->opacity() * m_alpha);
        painter->drawImage(QPointF(0, 0), c.image);
        painter->restore();
        return true;
    }

    // The subviews rendered through world, with the mask applied.
    bool compose(QPainter* painter, const QTransform& world, qreal dpr, const std::array<qreal, 4>& linear)
    {
        Picture& c = m_picture;
        c = Picture();
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return false;
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixmap.devicePixelRatio());
        if (m_owner->hasMask()) {
            QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(image.devicePixelRatio());
            mask.fill(Qt::transparent);
            {
                QPainter mp(&mask);
                mp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                mp.setWorldTransform(world * QTransform::fromTranslate(-offset.x(), -offset.y()));
                m_owner->paintMask(&mp, true);
            }
            QPainter ip(&image);
            ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            ip.drawImage(QPointF(0, 0), mask);
        }
        // A picture cut at the edge of the device lacks what a move would
        // bring into view.
        const QRect whole = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
        c.cut = offset != whole.topLeft() || image.deviceIndependentSize().toSize() != whole.size();
        c.image = image;
        c.offset = offset;
        c.translation = QPointF(world.dx(), world.dy());
        c.linear = linear;
        c.dpr = dpr;
        c.hints = painter->renderHints();
        return true;
    }

    struct Picture
    {
        QImage image; // null: none kept
        QPoint offset;
        QPointF translation; // of the world transform it was composed through
        std::array<qreal, 4> linear{};
        qreal dpr = 1;
        QPainter::RenderHints hints;
        bool cut = false;
        bool turned = false; // composed in the group's own grid
        QPointF scale;       // device pixels per point of that grid
        QRectF source;       // the part of the group's coordinates it holds
    };

    View* m_owner;
    qreal m_alpha = 1.0;
    Picture m_picture;
};

void View::forgetGroupPictures(View* from)
{
    for (View* v = from; v; v = v->superview()) {
        if (v->m_groupEffect)
            v->m_groupEffect->invalidate();
        if (v->m_maskOwner) {
            forgetGroupPictures(v->m_maskOwner);
            return;
        }
    }
}

// Whether the view is drawn as a group depends on its alpha, its children,
// its mask and whether it is rasterised; the effect is kept once made and
// only switched off.
void View::applyPresentationAlpha()
{
    const qreal a = m_presentation.alpha;
    const bool group = a > 0 && ((a < 1 && !childItems().isEmpty()) || hasMask() || m_rasterized);
    if (group) {
        if (!m_groupEffect) {
            m_groupEffect = new GroupEffect(this);
            setGraphicsEffect(m_groupEffect); // the item owns it
        }
        m_groupEffect->setAlpha(a);
        m_groupEffect->setEnabled(true);
        setOpacity(1.0);
    } else {
        if (m_groupEffect && m_groupEffect->isEnabled()) {
            m_groupEffect->setEnabled(false);
            // A turned group draws its subviews itself, so the scene's walk,
            // which brings each item's scene transform up to date as it draws
            // it, has not been through them since: drawn by the scene again,
            // they would land where they were then. The item's own transform
            // set afresh makes the next walk recompute the whole subtree.
            const QTransform t = QGraphicsItem::transform();
            QGraphicsItem::setTransform(QTransform::fromTranslate(1, 0) * t);
            QGraphicsItem::setTransform(t);
        }
        setOpacity(std::clamp(a, 0.0, 1.0));
    }
}


void ViewRenderer::renderItem(QPainter* painter, QGraphicsItem* item, bool presentation)
{
    if (View* view = View::fromItem(item)) {
        renderView(painter, view, presentation);
        return;
    }
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * item->opacity());
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    item->paint(painter, &option, nullptr);
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape)
        painter->setClipPath(item->shape(), Qt::IntersectClip);
    for (QGraphicsItem* child : item->childItems()) {
        painter->save();
        painter->setWorldTransform(child->itemTransform(item), true);
        renderItem(painter, child, presentation);
        painter->restore();
    }
    painter->restore();
}

QRectF ViewRenderer::drawnRect(const QGraphicsItem* item)
{
    QRectF rect = item->boundingRect();
    for (const QGraphicsItem* child : item->childItems()) {
        const View* view = View::fromItem(child);
        if (!child->isVisible() || (view && view->m_presentation.alpha <= 0))
            continue;
        rect |= child->mapRectToParent(drawnRect(child));
    }
    return rect;
}

void ViewRenderer::applyMask(QImage* image, View* view, const QTransform& world, bool presentation)
{
    QImage mask(image->size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(image->devicePixelRatio());
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        mp.setWorldTransform(world);
        view->paintMask(&mp, presentation);
    }
    QPainter ip(image);
    ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    ip.drawImage(QPointF(0, 0), mask);
}

void ViewRenderer::renderContent(QPainter* painter, View* view, bool presentation)
{
    const QRectF bounds = presentation ? view->m_presentation.bounds : view->m_bounds;
    view->paintLayer(painter, bounds, presentation ? view->m_presentation.backgroundColor : view->m_backgroundColor,
                     presentation ? View::SubviewsDrawn::Presentation : View::SubviewsDrawn::Model);
    painter->save();
    if (view->m_clipsToBounds)
        painter->setClipPath(view->roundedPath(bounds), Qt::IntersectClip);
    for (QGraphicsItem* child : view->childItems()) {
        if (child == view->m_borderItem)
            continue;
        painter->save();
        if (View* sub = View::fromItem(child)) {
            const Presentation& p = sub->m_presentation;
            painter->setWorldTransform(presentation ? View::geometryTransform(p.center, p.bounds, p.transform)
                                                    : sub->localToSuperview(),
                                       true);
        } else {
            painter->setWorldTransform(child->itemTransform(view), true);
        }
        renderItem(painter, child, presentation);
        painter->restore();
    }
    painter->restore();
    if (view->m_borderWidth > 0)
        view->paintBorder(painter, bounds);
}

void ViewRenderer::renderView(QPainter* painter, View* view, bool presentation)
{
    const qreal alpha = presentation ? view->m_presentation.alpha : view->m_alpha;
    if (view->m_hidden || alpha <= 0)
        return;
    const bool hasChildren = !view->childItems().isEmpty();
    const bool group = (alpha < 1 && hasChildren) || view->hasMask();
    if (!group) {
        painter->save();
        painter->setOpacity(painter->opacity() * alpha);
        renderContent(painter, view, presentation);
        painter->restore();
        return;
    }
    // Render into a layer of the target's size, mask it, then lay it down at
    // the view's alpha.
    QPaintDevice* device = painter->device();
    const qreal dpr = device->devicePixelRatioF();
    QSize pixels(qRound(device->width() * 1.0), qRound(device->height() * 1.0));
    if (device->devType() == QInternal::Image)
        pixels = static_cast<QImage*>(device)->size();
    else if (device->devType() == QInternal::Pixmap)
        pixels = static_cast<QPixmap*>(device)->size();
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    const QTransform world = painter->worldTransform();
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter->renderHints());
        lp.setWorldTransform(world);
        if (painter->hasClipping())
            lp.setClipPath(painter->clipPath(), Qt::ReplaceClip);
        renderContent(&lp, view, presentation);
    }
    if (view->hasMask())
        applyMask(&layer, view, world, presentation);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * alpha);
    painter->drawImage(QPointF(0, 0), layer);
    painter->restore();
}

QImage renderToImage(View* view, qreal scale)
{
    if (!view || scale <= 0)
        return QImage();
    view->layoutIfNeeded();
    const QRectF b = view->bounds();
    const QSize pixels(int(std::ceil(b.width() * scale - 1e-9)), int(std::ceil(b.height() * scale - 1e-9)));
    if (pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.translate(-b.topLeft());
    ViewRenderer::renderView(&painter, view);
    return image;
}

// The mask in this view's coordinates: the image over the bounds, then the
// mask view drawn with its model values.
void View::paintMask(QPainter* painter, bool presentation)
{
    const QRectF b = presentation ? m_presentation.bounds : m_bounds;
    if (!m_maskImage.isNull())
        painter->drawImage(b, m_maskImage);
    if (m_maskView) {
        painter->save();
        painter->setWorldTransform(m_maskView->localToSuperview(), true);
        ViewRenderer::renderView(painter, m_maskView.get());
        painter->restore();
    }
}

} // namespace kit
