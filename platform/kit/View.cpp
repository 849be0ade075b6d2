#include "platform/kit/View.h"

#include "platform/kit/AnimatorPrivate.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/WindowHost.h"

#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

using detail::AnimatedProperty;

namespace {
// Larger turned pictures are drawn directly rather than kept.
constexpr qint64 kMaxTurnedCachePixels = 4096 * 4096;
} // namespace

// ---------------------------------------------------------------------------
// Border: a child item above the subviews, as a layer border is drawn above
// its sublayers.
class BorderItem : public QGraphicsItem
{
public:
    static constexpr qreal kZ = 1e9;
    explicit BorderItem(View* owner) : QGraphicsItem(owner), m_owner(owner)
    {
        setZValue(kZ);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return m_owner->m_presentation.bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        m_owner->paintBorder(painter, m_owner->m_presentation.bounds);
    }
    void boundsChanged() { prepareGeometryChange(); }

private:
    View* m_owner;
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

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const QTransform world = painter->worldTransform();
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
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setOpacity(painter->opacity() * m_alpha);
        painter->drawImage(QPointF(offset), image);
        painter->restore();
    }

private:
    View* m_owner;
    qreal m_alpha = 1.0;
};

// ---------------------------------------------------------------------------
// Offscreen rendering of a view tree with the model values.
struct ViewRenderer
{
    static void renderView(QPainter* painter, View* view);
    static void renderContent(QPainter* painter, View* view);
    static void renderItem(QPainter* painter, QGraphicsItem* item);
};

void ViewRenderer::renderItem(QPainter* painter, QGraphicsItem* item)
{
    if (View* view = View::fromItem(item)) {
        renderView(painter, view);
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
        renderItem(painter, child);
        painter->restore();
    }
    painter->restore();
}

void ViewRenderer::renderContent(QPainter* painter, View* view)
{
    view->paintLayer(painter, view->m_bounds, view->m_backgroundColor, View::SubviewsDrawn::Model);
    painter->save();
    if (view->m_clipsToBounds)
        painter->setClipPath(view->roundedPath(view->m_bounds), Qt::IntersectClip);
    for (QGraphicsItem* child : view->childItems()) {
        if (child == view->m_borderItem)
            continue;
        painter->save();
        if (View* sub = View::fromItem(child))
            painter->setWorldTransform(sub->localToSuperview(), true);
        else
            painter->setWorldTransform(child->itemTransform(view), true);
        renderItem(painter, child);
        painter->restore();
    }
    painter->restore();
    if (view->m_borderWidth > 0)
        view->paintBorder(painter, view->m_bounds);
}

void ViewRenderer::renderView(QPainter* painter, View* view)
{
    if (view->m_hidden || view->m_alpha <= 0)
        return;
    const bool hasChildren = !view->childItems().isEmpty();
    const bool group = (view->m_alpha < 1 && hasChildren) || view->hasMask();
    if (!group) {
        painter->save();
        painter->setOpacity(painter->opacity() * view->m_alpha);
        renderContent(painter, view);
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
        renderContent(&lp, view);
    }
    if (view->hasMask()) {
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(dpr);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            mp.setWorldTransform(world);
            view->paintMask(&mp, false);
        }
        QPainter lp(&layer);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(QPointF(0, 0), mask);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * view->m_alpha);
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

// ---------------------------------------------------------------------------

bool Gradient::operator==(const Gradient& other) const
{
    return colors == other.colors && locations == other.locations && startPoint == other.startPoint &&
           endPoint == other.endPoint;
}

namespace detail {

void ViewAccess::setPresentationValue(View* view, AnimatedProperty property, const QVariant& value)
{
    view->setPresentationValue(property, value);
}

QVariant ViewAccess::presentationValue(const View* view, AnimatedProperty property)
{
    const Presentation& p = view->presentation();
    switch (property) {
    case AnimatedProperty::Center:
        return p.center;
    case AnimatedProperty::Bounds:
        return p.bounds;
    case AnimatedProperty::Transform:
        return QVariant::fromValue(p.transform);
    case AnimatedProperty::Alpha:
        return p.alpha;
    case AnimatedProperty::BackgroundColor:
        return p.backgroundColor;
    }
    return {};
}

} // namespace detail

View::View(const QRectF& frame)
{
    const QRectF f = frame.isNull() ? QRectF() : frame;
    m_center = f.center();
    m_bounds = QRectF(QPointF(0, 0), f.size());
    m_presentation.center = m_center;
    m_presentation.bounds = m_bounds;
    m_presentation.transform = m_transform;
    m_presentation.alpha = m_alpha;
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, false);
    applyPresentationGeometry();
}

View::~View()
{
    m_destroying = true;
    detail::forgetView(this);
    if (m_maskOwner && m_maskOwner->m_maskView.get() == this)
        (void)m_maskOwner->m_maskView.release();
}

View* View::fromItem(QGraphicsItem* item)
{
    if (!item)
        return nullptr;
    return qobject_cast<View*>(item->toGraphicsObject());
}

const View* View::fromItem(const QGraphicsItem* item)
{
    return fromItem(const_cast<QGraphicsItem*>(item));
}

// --- Model changes --------------------------------------------------------------

void View::modelChanged(AnimatedProperty property, const QVariant& from, const QVariant& to)
{
    detail::modelPropertyChanged(this, property, from, to);
}

void View::setPresentationValue(AnimatedProperty property, const QVariant& value)
{
    switch (property) {
    case AnimatedProperty::Center:
        m_presentation.center = value.toPointF();
        applyPresentationGeometry();
        break;
    case AnimatedProperty::Bounds: {
        const QRectF b = value.toRectF();
        if (b != m_presentation.bounds) {
            prepareGeometryChange();
            m_presentation.bounds = b;
            if (m_borderItem)
                static_cast<BorderItem*>(m_borderItem)->boundsChanged();
            applyPresentationGeometry();
        }
        break;
    }
    case AnimatedProperty::Transform:
        m_presentation.transform = value.value<QTransform>();
        applyPresentationGeometry();
        break;
    case AnimatedProperty::Alpha:
        m_presentation.alpha = value.toDouble();
        applyPresentationAlpha();
        break;
    case AnimatedProperty::BackgroundColor:
        m_presentation.backgroundColor = value.value<QColor>();
        update();
        break;
    }
    notifyMaskOwner();
}

void View::applyPresentationGeometry()
{
    const QPointF bc = m_presentation.bounds.center();
    setPos(m_presentation.center);
    QGraphicsItem::setTransform(QTransform::fromTranslate(-bc.x(), -bc.y()) * m_presentation.transform);
}

void View::applyPresentationAlpha()
{
    const qreal a = m_presentation.alpha;
    const bool group = a > 0 && ((a < 1 && !childItems().isEmpty()) || hasMask());
    if (group) {
        if (!m_groupEffect) {
            m_groupEffect = new GroupEffect(this);
            setGraphicsEffect(m_groupEffect); // the item owns it
        }
        m_groupEffect->setAlpha(a);
        m_groupEffect->setEnabled(true);
        setOpacity(1.0);
    } else {
        if (m_groupEffect)
            m_groupEffect->setEnabled(false);
        setOpacity(std::clamp(a, 0.0, 1.0));
    }
}

QTransform View::geometryTransform(const QPointF& center, const QRectF& bounds, const QTransform& transform)
{
    const QPointF bc = bounds.center();
    return QTransform::fromTranslate(-bc.x(), -bc.y()) * transform * QTransform::fromTranslate(center.x(), center.y());
}

void View::setCenter(const QPointF& center)
{
    if (center == m_center && center.x() == m_center.x() && center.y() == m_center.y())
        return;
    m_center = center;
    modelChanged(AnimatedProperty::Center, m_presentation.center, center);
}

void View::setBounds(const QRectF& bounds)
{
    const QRectF b(bounds.x(), bounds.y(), std::max<qreal>(0, bounds.width()), std::max<qreal>(0, bounds.height()));
    if (b.x() == m_bounds.x() && b.y() == m_bounds.y() && b.width() == m_bounds.width() &&
        b.height() == m_bounds.height())
        return;
    const QSizeF oldSize = m_bounds.size();
    m_bounds = b;
    modelChanged(AnimatedProperty::Bounds, m_presentation.bounds, b);
    if (oldSize != b.size())
        boundsSizeChanged(oldSize);
}

void View::setTransform(const QTransform& transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    modelChanged(AnimatedProperty::Transform, QVariant::fromValue(m_presentation.transform),
                 QVariant::fromValue(transform));
}

QRectF View::frame() const
{
    if (m_transform.isIdentity())
        return QRectF(m_center.x() - m_bounds.width() / 2, m_center.y() - m_bounds.height() / 2, m_bounds.width(),
                      m_bounds.height());
    return localToSuperview().mapRect(m_bounds);
}

void View::setFrame(const QRectF& frame)
{
    const QRectF f = frame.normalized();
    setCenter(f.center());
    setBounds(QRectF(m_bounds.topLeft(), f.size()));
}

// --- Coordinates --------------------------------------------------------------------

QTransform View::localToSuperview() const
{
    return geometryTransform(m_center, m_bounds, m_transform);
}

QTransform View::localToWindow() const
{
    QTransform t;
    for (const View* v = this; v->superview(); v = v->superview())
        t = t * v->localToSuperview();
    return t;
}

QPointF View::convertPointToView(const QPointF& point, const View* view) const
{
    if (view == this)
        return point;
    if (view && view == superview())
        return localToSuperview().map(point);
    const QPointF inWindow = localToWindow().map(point);
    if (!view)
        return inWindow;
    return view->localToWindow().inverted().map(inWindow);
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const
{
    if (view == this)
        return point;
    if (view && view == superview())
        return localToSuperview().inverted().map(point);
    const QPointF inWindow = view ? view->localToWindow().map(point) : point;
    return localToWindow().inverted().map(inWindow);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const
{
    QTransform t = localToWindow();
    if (view)
        t = t * view->localToWindow().inverted();
    return t.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const
{
    QTransform t = view ? view->localToWindow() : QTransform();
    t = t * localToWindow().inverted();
    return t.mapRect(rect);
}

// --- Tags ---------------------------------------------------------------------------------

View* View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return this;
    for (QGraphicsItem* child : childItems()) {
        if (View* v = fromItem(child)) {
            if (View* found = v->viewWithTag(tag))
                return found;
        }
    }
    return nullptr;
}

const View* View::viewWithTag(int tag) const
{
    return const_cast<View*>(this)->viewWithTag(tag);
}

// --- Hierarchy ------------------------------------------------------------------------

View* View::superview() const
{
    return fromItem(parentItem());
}

QList<View*> View::subviews() const
{
    QList<View*> views;
    const auto children = childItems();
    views.reserve(children.size());
    for (QGraphicsItem* child : children) {
        if (View* v = fromItem(child))
            views.append(v);
    }
    return views;
}

View* View::rootView()
{
    View* v = this;
    while (View* s = v->superview())
        v = s;
    return v;
}

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->superview()) {
        if (v == view)
            return true;
    }
    return false;
}

WindowHost* View::host() const
{
    return scene() ? WindowHost::forScene(scene()) : nullptr;
}

void View::attach(View* view)
{
    View* old = view->superview();
    if (old && old != this)
        old->willRemoveSubview(view);
    view->setParentItem(this);
    setNeedsLayout();
}

void View::addSubview(View* view)
{
    if (!view || view == this || isDescendantOf(view))
        return;
    if (view->superview() == this) {
        bringSubviewToFront(view);
        return;
    }
    attach(view);
    view->didMoveToSuperview();
    didAddSubview(view);
}

void View::insertSubview(View* view, int index)
{
    if (!view || view == this || isDescendantOf(view))
        return;
    const bool moved = view->superview() != this;
    if (moved)
        attach(view);
    else
        bringSubviewToFront(view);
    QList<View*> subs = subviews();
    subs.removeOne(view);
    index = std::clamp(index, 0, int(subs.size()));
    if (index < subs.size())
        view->stackBefore(subs.at(index));
    if (moved) {
        view->didMoveToSuperview();
        didAddSubview(view);
    }
}

void View::insertSubviewBelow(View* view, View* sibling)
{
    if (!sibling || sibling->superview() != this || sibling == view) {
        addSubview(view);
        return;
    }
    QList<View*> subs = subviews();
    subs.removeOne(view);
    insertSubview(view, int(subs.indexOf(sibling)));
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    if (!sibling || sibling->superview() != this || sibling == view) {
        addSubview(view);
        return;
    }
    QList<View*> subs = subviews();
    subs.removeOne(view);
    insertSubview(view, int(subs.indexOf(sibling)) + 1);
}

void View::bringSubviewToFront(View* view)
{
    if (!view || view->superview() != this)
        return;
    // stackBefore only moves an item down, so move the views above it below it.
    const QList<View*> subs = subviews();
    const qsizetype at = subs.indexOf(view);
    for (qsizetype i = at + 1; i < subs.size(); ++i)
        subs.at(i)->stackBefore(view);
}

void View::sendSubviewToBack(View* view)
{
    if (!view || view->superview() != this)
        return;
    const QList<View*> subs = subviews();
    if (!subs.isEmpty() && subs.first() != view)
        view->stackBefore(subs.first());
}

void View::exchangeSubviews(int index1, int index2)
{
    QList<View*> subs = subviews();
    if (index1 == index2 || index1 < 0 || index2 < 0 || index1 >= subs.size() || index2 >= subs.size())
        return;
    if (index1 > index2)
        std::swap(index1, index2);
    View* a = subs.at(index1);
    View* b = subs.at(index2);
    // Rebuild the order from index1 on: b, the ones between, a, the rest.
    QList<View*> order = subs;
    order.swapItemsAt(index1, index2);
    for (qsizetype i = index1; i < order.size(); ++i)
        bringSubviewToFront(order.at(i));
    Q_UNUSED(a);
    Q_UNUSED(b);
}

void View::removeFromSuperview()
{
    View* parent = superview();
    if (!parent && !scene())
        return;
    if (parent)
        parent->willRemoveSubview(this);
    setParentItem(nullptr);
    if (scene())
        scene()->removeItem(this);
    didMoveToSuperview();
}

void View::discard()
{
    removeFromSuperview();
    deleteLater();
}

QVariant View::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (!m_destroying && (change == ItemChildAddedChange || change == ItemChildRemovedChange)) {
        // Whether this view needs to be drawn as a group depends on children.
        if ((m_presentation.alpha < 1 && m_presentation.alpha > 0) || m_groupEffect)
            applyPresentationAlpha();
    }
    return QGraphicsObject::itemChange(change, value);
}

// --- Visibility ----------------------------------------------------------------------------

void View::setAlpha(qreal alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    modelChanged(AnimatedProperty::Alpha, m_presentation.alpha, alpha);
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    setVisible(!hidden);
}

// --- Appearance ----------------------------------------------------------------------------

void View::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    modelChanged(AnimatedProperty::BackgroundColor, m_presentation.backgroundColor, color);
}

void View::setCornerRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (radius == m_cornerRadius)
        return;
    prepareGeometryChange(); // the shape changes
    m_cornerRadius = radius;
    update();
    if (m_borderItem)
        m_borderItem->update();
}

void View::setBorderWidth(qreal width)
{
    width = std::max<qreal>(0, width);
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    updateBorderItem();
}

void View::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    if (m_borderItem)
        m_borderItem->update();
}

void View::updateBorderItem()
{
    if (m_borderWidth > 0 && !m_borderItem)
        m_borderItem = new BorderItem(this);
    else if (m_borderWidth <= 0 && m_borderItem) {
        delete m_borderItem;
        m_borderItem = nullptr;
    }
    if (m_borderItem)
        m_borderItem->update();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    m_clipsToBounds = clips;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
    update();
}

void View::setContents(const QImage& image, qreal scale)
{
    m_contents = image;
    m_contentsCache = {};
    m_turnedCache = {};
    m_layerCache = {};
    if (!m_contents.isNull() && scale > 0)
        m_contents.setDevicePixelRatio(scale);
    update();
}

void View::setGradient(const Gradient& gradient)
{
    m_gradient = gradient;
    update();
}

void View::setMaskImage(const QImage& image)
{
    m_maskImage = image;
    applyPresentationAlpha();
    update();
}

void View::setMaskView(View* view)
{
    if (view == m_maskView.get())
        return;
    if (m_maskView)
        m_maskView->m_maskOwner = nullptr;
    if (view) {
        view->removeFromSuperview();
        view->m_maskOwner = this;
    }
    m_maskView.reset(view);
    applyPresentationAlpha();
    update();
}

void View::notifyMaskOwner()
{
    for (View* v = this; v; v = v->superview()) {
        if (v->m_maskOwner) {
            v->m_maskOwner->update();
            return;
        }
    }
}

QPainterPath View::roundedPath(const QRectF& bounds) const
{
    QPainterPath path;
    const qreal r = std::min({m_cornerRadius, bounds.width() / 2, bounds.height() / 2});
    if (r > 0)
        path.addRoundedRect(bounds, r, r);
    else
        path.addRect(bounds);
    return path;
}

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

void View::paintBorder(QPainter* painter, const QRectF& bounds) const
{
    if (m_borderWidth <= 0 || !m_borderColor.isValid() || m_borderColor.alpha() == 0)
        return;
    const qreal w = std::min({m_borderWidth, bounds.width() / 2, bounds.height() / 2});
    if (w <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const qreal r = std::min({m_cornerRadius, bounds.width() / 2, bounds.height() / 2});
    QPainterPath outer, inner;
    if (r > 0) {
        outer.addRoundedRect(bounds, r, r);
        const qreal ri = std::max<qreal>(0, r - w);
        inner.addRoundedRect(bounds.adjusted(w, w, -w, -w), ri, ri);
    } else {
        outer.addRect(bounds);
        inner.addRect(bounds.adjusted(w, w, -w, -w));
    }
    painter->fillPath(outer.subtracted(inner), m_borderColor);
    painter->restore();
}

void View::paintLayer(QPainter* painter, const QRectF& bounds, const QColor& background)
{
    paintLayer(painter, bounds, background, SubviewsDrawn::None);
}

void View::paintLayer(QPainter* painter, const QRectF& bounds, const QColor& background, SubviewsDrawn subviews)
{
    const bool rounded = m_cornerRadius > 0;
    const bool hasBackground = background.isValid() && background.alpha() > 0;
    painter->save();
    if (rounded && (hasBackground || !m_contents.isNull() || !m_gradient.isEmpty()) &&
        paintCachedLayer(painter, bounds, background)) {
        // drawn from the cache
    } else {
        paintLayerDirect(painter, bounds, background, subviews);
    }
    // Custom drawing stays inside the bounds, and inside the rounded corners
    // when the view clips.
    if (rounded && m_clipsToBounds)
        painter->setClipPath(roundedPath(bounds), Qt::IntersectClip);
    else
        painter->setClipRect(bounds, Qt::IntersectClip);
    draw(painter, bounds);
    painter->restore();
}

bool View::paintCachedLayer(QPainter* painter, const QRectF& bounds, const QColor& background)
{
    // Antialiased rounded shapes cost far more to fill than to copy: where the
    // view lands on whole device pixels unturned, keep its background, contents
    // and gradient as one picture of that pixel size.
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;
    const QRectF target = device.mapRect(bounds);
    auto whole = [](qreal v) { return std::fabs(v - std::round(v)) < 0.01; };
    if (!whole(target.x()) || !whole(target.y()) || !whole(target.width()) || !whole(target.height()))
        return false;
    const QSize pixels(int(std::lround(target.width())), int(std::lround(target.height())));
    if (pixels.isEmpty() || pixels.width() * qint64(pixels.height()) > kMaxTurnedCachePixels)
        return false;
    LayerCache& c = m_layerCache;
    if (c.image.size() != pixels || c.background != background || c.gradient != m_gradient ||
        c.contentsKey != m_contents.cacheKey() || c.radius != m_cornerRadius || c.clips != m_clipsToBounds ||
        c.bounds != bounds) {
        c.background = background;
        c.gradient = m_gradient;
        c.contentsKey = m_contents.cacheKey();
        c.radius = m_cornerRadius;
        c.clips = m_clipsToBounds;
        c.bounds = bounds;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter cp(&image);
        cp.setRenderHints(painter->renderHints());
        cp.setTransform(QTransform::fromScale(pixels.width() / bounds.width(), pixels.height() / bounds.height()));
        cp.translate(-bounds.topLeft());
        paintLayerDirect(&cp, bounds, background, SubviewsDrawn::None);
        cp.end();
        c.image = image;
        m_contentsCache = {}; // only an intermediate here

    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(bounds, c.image);
    return true;
}

namespace {

// The device pixels wholly inside rect: an antialiased edge covers its pixels
// only in part. The tolerance absorbs rounding in the transforms, far below
// what the rasteriser resolves.
QRect wholePixelsInside(const QRectF& rect)
{
    constexpr qreal kTolerance = 1e-6;
    constexpr qreal kLimit = 1 << 30;
    const qreal left = std::max(-kLimit, std::ceil(rect.left() - kTolerance));
    const qreal top = std::max(-kLimit, std::ceil(rect.top() - kTolerance));
    const qreal right = std::min(kLimit, std::floor(rect.right() + kTolerance));
    const qreal bottom = std::min(kLimit, std::floor(rect.bottom() + kTolerance));
    if (!(right > left && bottom > top))
        return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
}

// Whether the painter's clip, if it has one, keeps or drops each pixel whole:
// a rectangle on whole device pixels. Any other clip may have antialiased
// edges, through which a subview covers its pixels only in part.
bool clipCutsWholePixels(const QPainter* painter, const QTransform& device)
{
    if (!painter->hasClipping())
        return true;
    const QPainterPath clip = painter->clipPath();
    const int count = clip.elementCount();
    const QRectF box = clip.boundingRect();
    if (count < 4 || count > 5 || box.isEmpty())
        return false;
    const qreal tolerance = 1e-9 * std::max({1.0, std::abs(box.left()), std::abs(box.right()), std::abs(box.top()),
                                             std::abs(box.bottom())});
    auto near = [tolerance](qreal a, qreal b) { return std::abs(a - b) <= tolerance; };
    // The four corners of the box, each once, joined by axis-aligned sides.
    unsigned corners = 0;
    for (int i = 0; i < 4; ++i) {
        const QPainterPath::Element e = clip.elementAt(i);
        const QPainterPath::Element next = clip.elementAt((i + 1) % 4);
        const bool left = near(e.x, box.left()), top = near(e.y, box.top());
        if (e.type != (i == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement) ||
            (!left && !near(e.x, box.right())) || (!top && !near(e.y, box.bottom())) ||
            (!near(e.x, next.x) && !near(e.y, next.y)))
            return false;
        corners |= 1u << ((left ? 0 : 1) + (top ? 0 : 2));
    }
    if (corners != 0xf)
        return false;
    if (count == 5) {
        const QPainterPath::Element last = clip.elementAt(4);
        if (last.type != QPainterPath::LineToElement || !near(last.x, clip.elementAt(0).x) ||
            !near(last.y, clip.elementAt(0).y))
            return false;
    }
    const QRectF pixels = device.mapRect(box);
    auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    return whole(pixels.left()) && whole(pixels.top()) && whole(pixels.right()) && whole(pixels.bottom());
}

} // namespace

QRect View::coveredDevicePixels(const QTransform& superviewDevice, bool presentation) const
{
    // Drawn (or perhaps drawn) before the superview, or not where its
    // transform says.
    if ((flags() & (ItemStacksBehindParent | ItemIgnoresTransformations)) || zValue() < 0)
        return {};
    if (m_hidden || (presentation && !isVisible()))
        return {};
    const qreal alpha = presentation ? m_presentation.alpha : m_alpha;
    if (alpha < 1 || m_cornerRadius > 0 || hasMask() || (graphicsEffect() && graphicsEffect()->isEnabled()))
        return {};
    const QColor background = presentation ? m_presentation.backgroundColor : m_backgroundColor;
    if (!(background.isValid() && background.rgba64().isOpaque()) && !paintsOpaqueBounds())
        return {};
    const QTransform device =
        (presentation ? geometryTransform(m_presentation.center, m_presentation.bounds, m_presentation.transform)
                      : localToSuperview()) *
        superviewDevice;
    // Only an axis-aligned rectangle covers whole pixels exactly.
    if (device.type() > QTransform::TxScale)
        return {};
    return wholePixelsInside(device.mapRect(presentation ? m_presentation.bounds : m_bounds));
}

void View::fillBackground(QPainter* painter, const QRectF& bounds, const QColor& background, SubviewsDrawn subviews)
{
    // The subviews drawn next paint over part of the background anyway: under
    // a preview that fills most of the screen, the fill costs as much as the
    // preview's own drawing. Only pixels a subview is sure to leave opaque are
    // left out, so the picture stays the same to the pixel. That takes a
    // subview drawn at full opacity (the painter's too), a clip, if any, that
    // keeps or drops whole pixels, and pixels wholly inside this view's bounds
    // (which this view's own clip of its subviews keeps).
    const QPaintEngine* engine = painter->paintEngine();
    if (subviews == SubviewsDrawn::None || painter->opacity() < 1 || !engine ||
        engine->type() != QPaintEngine::Raster) {
        painter->fillRect(bounds, background);
        return;
    }
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale) {
        painter->fillRect(bounds, background);
        return;
    }
    const QRectF target = device.mapRect(bounds);
    const QRect inner = wholePixelsInside(target);
    QRegion covered;
    if (!inner.isEmpty()) {
        const bool presentation = subviews == SubviewsDrawn::Presentation;
        for (const QGraphicsItem* child : childItems()) {
            if (const View* sub = fromItem(child)) {
                const QRect r = sub->coveredDevicePixels(device, presentation) & inner;
                if (!r.isEmpty())
                    covered += r;
            }
        }
    }
    if (covered.isEmpty() || !clipCutsWholePixels(painter, device)) {
        painter->fillRect(bounds, background);
        return;
    }
    const QRegion bare = QRegion(target.toAlignedRect()).subtracted(covered);
    if (bare.isEmpty())
        return;
    // The same fill, through a clip of whole device pixels: every pixel it
    // still reaches gets exactly the coverage it had.
    painter->save();
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(device.inverted() * world); // device pixels
    painter->setClipRegion(bare, Qt::IntersectClip);
    painter->setWorldTransform(world);
    painter->fillRect(bounds, background);
    painter->restore();
}

void View::paintLayerDirect(QPainter* painter, const QRectF& bounds, const QColor& background,
                            SubviewsDrawn subviews)
{
    const bool rounded = m_cornerRadius > 0;
    const bool clipsRounded = rounded && m_clipsToBounds;
    painter->save();
    if (background.isValid() && background.alpha() > 0) {
        if (rounded) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->fillPath(roundedPath(bounds), background);
        } else {
            fillBackground(painter, bounds, background, subviews);
        }
    }
    if (!m_contents.isNull())
        paintContents(painter, bounds);
    if (!m_gradient.isEmpty()) {
        const QPointF a(bounds.x() + m_gradient.startPoint.x() * bounds.width(),
                        bounds.y() + m_gradient.startPoint.y() * bounds.height());
        const QPointF z(bounds.x() + m_gradient.endPoint.x() * bounds.width(),
                        bounds.y() + m_gradient.endPoint.y() * bounds.height());
        QLinearGradient g(a, z);
        const auto& colors = m_gradient.colors;
        const bool useLocations = m_gradient.locations.size() == colors.size();
        for (qsizetype i = 0; i < colors.size(); ++i) {
            qreal at = useLocations ? m_gradient.locations.at(i)
                                    : (colors.size() == 1 ? 0.0 : qreal(i) / qreal(colors.size() - 1));
            g.setColorAt(std::clamp(at, 0.0, 1.0), colors.at(i));
        }
        if (colors.size() == 1)
            g.setColorAt(1.0, colors.first());
        if (clipsRounded) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->fillPath(roundedPath(bounds), g);
        } else {
            painter->fillRect(bounds, g);
        }
    }
    painter->restore();
}

void View::paintContents(QPainter* painter, const QRectF& bounds)
{
    const bool clipsRounded = m_cornerRadius > 0 && m_clipsToBounds;
    // Where the view lands on whole device pixels without turning, draw a copy
    // made at exactly that pixel size (with the rounded corners cut out) one to
    // one: drawing through a clip path or with smooth scaling costs many times
    // more than a plain copy.
    const QTransform device = painter->deviceTransform();
    if (device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0) {
        const QRectF target = device.mapRect(bounds);
        auto whole = [](qreal v) { return std::fabs(v - std::round(v)) < 0.01; };
        const QSize pixels(int(std::lround(target.width())), int(std::lround(target.height())));
        if (whole(target.x()) && whole(target.y()) && whole(target.width()) && whole(target.height()) &&
            !pixels.isEmpty()) {
            const QImage* image = &m_contents;
            if (clipsRounded || m_contents.size() != pixels) {
                const qreal radius = m_cornerRadius * device.m11();
                if (m_contentsCache.key != m_contents.cacheKey() || m_contentsCache.image.size() != pixels ||
                    m_contentsCache.radius != (clipsRounded ? radius : 0)) {
                    m_contentsCache.key = m_contents.cacheKey();
                    m_contentsCache.radius = clipsRounded ? radius : 0;
                    QImage copy(pixels, QImage::Format_ARGB32_Premultiplied);
                    copy.fill(Qt::transparent);
                    QPainter cp(&copy);
                    cp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                    cp.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), m_contents);
                    if (clipsRounded) {
                        QPainterPath outside;
                        outside.addRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
                        QPainterPath inside;
                        const qreal r = std::min({radius, pixels.width() / 2.0, pixels.height() / 2.0});
                        inside.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), r, r);
                        cp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                        cp.fillPath(outside.subtracted(inside), Qt::black);
                    }
                    cp.end();
                    m_contentsCache.image = copy;
                }
                image = &m_contentsCache.image;
            }
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->drawImage(bounds, *image);
            return;
        }
    }
    if (device.type() <= QTransform::TxShear) {
        // Turned: resampling is slow, so keep the resampled picture for as long
        // as the view lands on the device at the same angle and scale, and copy
        // it. A move by a fraction of a pixel reuses it at the nearest whole
        // pixel (at most half a device pixel off).
        const QRectF target = device.mapRect(bounds);
        const QRect pixels = target.toAlignedRect();
        auto fine = [](qreal v) { return std::round(v * 16384) / 16384; };
        const std::array<qreal, 6> key{fine(device.m11()), fine(device.m12()), fine(device.m21()),
                                       fine(device.m22()), bounds.width(), bounds.height()};
        if (pixels.width() * qint64(pixels.height()) <= kMaxTurnedCachePixels) {
            if (m_turnedCache.key != m_contents.cacheKey() || m_turnedCache.geometry != key ||
                m_turnedCache.rounded != clipsRounded || m_turnedCache.radius != m_cornerRadius) {
                m_turnedCache.key = m_contents.cacheKey();
                m_turnedCache.geometry = key;
                m_turnedCache.rounded = clipsRounded;
                m_turnedCache.radius = m_cornerRadius;
                m_turnedCache.origin = device.map(bounds.topLeft()) - QPointF(pixels.topLeft());
                QImage copy(pixels.size(), QImage::Format_ARGB32_Premultiplied);
                copy.fill(Qt::transparent);
                QPainter cp(&copy);
                cp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                cp.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
                if (clipsRounded)
                    cp.setClipPath(roundedPath(bounds));
                cp.drawImage(bounds, m_contents);
                cp.end();
                m_turnedCache.image = copy;
            }
            const QPointF at = device.map(bounds.topLeft()) - m_turnedCache.origin;
            const qreal dpr = painter->device()->devicePixelRatioF();
            QImage image = m_turnedCache.image;
            image.setDevicePixelRatio(dpr);
            painter->save();
            painter->setWorldTransform(QTransform());
            painter->drawImage(QPointF(std::round(at.x()), std::round(at.y())) / dpr, image);
            painter->restore();
            return;
        }
    }
    painter->save();
    if (clipsRounded)
        painter->setClipPath(roundedPath(bounds), Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(bounds, m_contents);
    painter->restore();
}

void View::draw(QPainter* painter, const QRectF& bounds)
{
    Q_UNUSED(painter);
    Q_UNUSED(bounds);
}

void View::setNeedsDisplay()
{
    update();
    notifyMaskOwner();
}

QRectF View::boundingRect() const
{
    return m_presentation.bounds;
}

QPainterPath View::shape() const
{
    return roundedPath(m_presentation.bounds);
}

void View::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    // A cached item would keep its layer apart from the subviews drawn over it.
    paintLayer(painter, m_presentation.bounds, m_presentation.backgroundColor,
               cacheMode() == NoCache ? SubviewsDrawn::Presentation : SubviewsDrawn::None);
}

// --- Layout ---------------------------------------------------------------------------------

void View::boundsSizeChanged(const QSizeF& oldSize)
{
    if (m_autoresizesSubviews) {
        for (View* sub : subviews()) {
            if (sub->m_autoresizingMask != AutoresizingNone)
                sub->autoresize(oldSize, m_bounds.size());
        }
    }
    setNeedsLayout();
}

namespace {

// Shares delta among the flexible parts of one axis in proportion to their
// lengths, or equally when they are all zero.
void shareChange(qreal delta, qreal& before, bool flexBefore, qreal& size, bool flexSize, qreal& after,
                 bool flexAfter)
{
    const qreal total = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
    const int count = int(flexBefore) + int(flexSize) + int(flexAfter);
    if (count == 0)
        return;
    auto share = [&](qreal length) { return total > 0 ? delta * length / total : delta / count; };
    const qreal db = flexBefore ? share(before) : 0;
    const qreal ds = flexSize ? share(size) : 0;
    const qreal da = flexAfter ? share(after) : 0;
    before += db;
    size += ds;
    after += da;
}

} // namespace

void View::autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize)
{
    const AutoresizingMask m = m_autoresizingMask;
    // The untransformed frame: autoresizing moves the centre and sizes the bounds.
    qreal left = m_center.x() - m_bounds.width() / 2, width = m_bounds.width();
    qreal right = oldSuperSize.width() - left - width;
    qreal top = m_center.y() - m_bounds.height() / 2, height = m_bounds.height();
    qreal bottom = oldSuperSize.height() - top - height;
    shareChange(newSuperSize.width() - oldSuperSize.width(), left, m & FlexibleLeftMargin, width,
                m & FlexibleWidth, right, m & FlexibleRightMargin);
    shareChange(newSuperSize.height() - oldSuperSize.height(), top, m & FlexibleTopMargin, height,
                m & FlexibleHeight, bottom, m & FlexibleBottomMargin);
    width = std::max<qreal>(0, width);
    height = std::max<qreal>(0, height);
    setCenter(QPointF(left + width / 2, top + height / 2));
    setBounds(QRectF(m_bounds.topLeft(), QSizeF(width, height)));
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutScheduled = false;
            // Lay out from the top so that a parent's layout comes first.
            View* top = this;
            for (View* v = superview(); v; v = v->superview()) {
                if (v->m_needsLayout)
                    top = v;
            }
            top->layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    for (View* sub : subviews())
        sub->layoutIfNeeded();
}

QSizeF View::sizeThatFits(const QSizeF& size) const
{
    Q_UNUSED(size);
    return m_bounds.size();
}

void View::sizeToFit()
{
    const QSizeF s = sizeThatFits(m_bounds.size());
    setBounds(QRectF(m_bounds.topLeft(), s));
}

// --- Touches ----------------------------------------------------------------------------------

View* View::hitTest(const QPointF& point)
{
    if (m_hidden || m_alpha < 0.01 || !m_userInteractionEnabled)
        return nullptr;
    if (!pointInside(point))
        return nullptr;
    const QList<View*> subs = subviews();
    for (qsizetype i = subs.size() - 1; i >= 0; --i) {
        View* sub = subs.at(i);
        const QPointF inSub = sub->localToSuperview().inverted().map(point);
        if (View* hit = sub->hitTest(inSub))
            return hit;
    }
    return this;
}

bool View::pointInside(const QPointF& point) const
{
    // Minimum edges inside, maximum edges outside.
    return point.x() >= m_bounds.left() && point.x() < m_bounds.right() && point.y() >= m_bounds.top() &&
           point.y() < m_bounds.bottom();
}

void View::touchesBegan(const TouchSet&) {}
void View::touchesMoved(const TouchSet&) {}
void View::touchesEnded(const TouchSet&) {}
void View::touchesCancelled(const TouchSet&) {}

bool View::shouldLetGestureBegin(GestureRecognizer* recognizer) const
{
    Q_UNUSED(recognizer);
    return true;
}

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    if (View* old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer);
    if (m_recognizers.contains(recognizer))
        return;
    m_recognizers.removeAll(nullptr);
    m_recognizers.append(recognizer);
    recognizer->setParent(this);
    recognizer->m_view = this;
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer || !m_recognizers.removeOne(recognizer))
        return;
    recognizer->setEnabled(false);
    recognizer->setEnabled(true);
    recognizer->m_view = nullptr;
    recognizer->setParent(nullptr);
}

QList<GestureRecognizer*> View::gestureRecognizers() const
{
    QList<GestureRecognizer*> list;
    for (const auto& r : m_recognizers) {
        if (r)
            list.append(r);
    }
    return list;
}

} // namespace kit
