// The view's model and hierarchy: geometry and coordinate conversion, tags,
// subviews and their stacking order, the appearance setters, layout, hit
// testing and gesture recognisers. The drawing is in ViewPainting.cpp; group
// opacity, masks and offscreen rendering are in ViewRendering.cpp.
#include "platform/kit/View.h"

#include "platform/kit/AnimatorPrivate.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ViewPrivate.h"
#include "platform/kit/WindowHost.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include <algorithm>

namespace kit {

using detail::AnimatedProperty;

namespace detail {

void ViewAccess::setPresentationValue(View* view, AnimatedProperty property, const QVariant& value)
{
    view->setPresentationValue(property, value);
}

// The type boxed for each property has to match the one setPresentationValue() unboxes: point,
// rectangle, transform, number or colour. A mismatch would silently read as a default value there.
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
    // The presentation starts out equal to the model, because the setters report the presentation
    // value as the starting point of a change.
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
    // Raised first, so that itemChange() skips its group work for changes reported while the view
    // is being torn down.
    m_destroying = true;
    detail::forgetView(this);
    // A mask is owned through its owner's m_maskView. When the mask is deleted directly, the owner
    // has to let go of the pointer, or it would delete the mask a second time.
    if (m_maskOwner && m_maskOwner->m_maskView.get() == this)
        (void)m_maskOwner->m_maskView.release();
}

// Items that are not views come out as nullptr, and the loops over childItems() rely on this to
// skip them.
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

// Changes only what is shown; the model fields keep their values. Each property gets the refresh
// it needs: centre and transform go to the graphics item, the background colour only needs a
// repaint, and bounds need both a geometry notice and a new placement.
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
            // The scene must be told while the old bounds are still in place, so that it can clear
            // the area the view used to cover. The placement is renewed afterwards because it
            // depends on the centre of the bounds.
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
    // A group's picture holds its subviews where they were, and its own
    // layer; its own place, turn and alpha are applied as it is laid down.
    const bool ownLayer = property == AnimatedProperty::Bounds || property == AnimatedProperty::BackgroundColor;
    forgetGroupPictures(ownLayer ? this : superview());
    notifyMaskOwner();
}

void View::applyPresentationGeometry()
{
    // The transform works about the centre of the bounds, which is first shifted to the origin and
    // finally lands on the view's centre. With centre (100, 50), bounds of 40 by 20 and no
    // transform, the local point (0, 0) becomes (-20, -10) and ends at (80, 40).
    const QPointF bc = m_presentation.bounds.center();
    setPos(m_presentation.center);
    QGraphicsItem::setTransform(QTransform::fromTranslate(-bc.x(), -bc.y()) * m_presentation.transform);
}

// The same mapping as applyPresentationGeometry(), but as one matrix and for values passed in.
// localToSuperview() feeds it the model values, so coordinate conversion and hit testing already
// work with the end state while the shown values are still on their way.
QTransform View::geometryTransform(const QPointF& center, const QRectF& bounds, const QTransform& transform)
{
    const QPointF bc = bounds.center();
    return QTransform::fromTranslate(-bc.x(), -bc.y()) * transform * QTransform::fromTranslate(center.x(), center.y());
}

void View::setCenter(const QPointF& center)
{
    // QPointF compares approximately, so the exact comparisons of x and y are what let a very
    // small move through.
    if (center == m_center && center.x() == m_center.x() && center.y() == m_center.y())
        return;
    m_center = center;
    // The start value is the one shown now, not the former model value. If the model is at 100 and
    // the shown centre has reached 40, a change to 200 is reported as 40 to 200. The model is
    // already updated by then, so getters return the new value at once.
    modelChanged(AnimatedProperty::Center, m_presentation.center, center);
}

void View::setBounds(const QRectF& bounds)
{
    // Negative sides become 0. The fields are then compared one by one because QRectF's own
    // comparison is approximate.
    const QRectF b(bounds.x(), bounds.y(), std::max<qreal>(0, bounds.width()), std::max<qreal>(0, bounds.height()));
    if (b.x() == m_bounds.x() && b.y() == m_bounds.y() && b.width() == m_bounds.width() &&
        b.height() == m_bounds.height())
        return;
    const QSizeF oldSize = m_bounds.size();
    m_bounds = b;
    modelChanged(AnimatedProperty::Bounds, m_presentation.bounds, b);
    // Moving only the origin of the bounds shifts the content and needs no layout. The old size is
    // saved before the assignment because autoresizing works from the difference.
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
    // Without a transform the frame follows directly from centre and size. Otherwise it is the box
    // around the transformed bounds: a view of 40 by 20 turned by 90 degrees reports 20 by 40.
    if (m_transform.isIdentity())
        return QRectF(m_center.x() - m_bounds.width() / 2, m_center.y() - m_bounds.height() / 2, m_bounds.width(),
                      m_bounds.height());
    return localToSuperview().mapRect(m_bounds);
}

void View::setFrame(const QRectF& frame)
{
    // A frame with negative sides is turned round first: (50, 0, -20, 10) becomes (30, 0, 20, 10)
    // with its centre at (40, 5). The origin of the bounds is kept. The transform is not taken
    // into account, so on a turned or scaled view frame() need not return what was set here.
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
    // The loop stops before the topmost view, whose own centre and transform are left out. Window
    // coordinates are therefore the local coordinates of the root view.
    for (const View* v = this; v->superview(); v = v->superview())
        t = t * v->localToSuperview();
    return t;
}

QPointF View::convertPointToView(const QPointF& point, const View* view) const
{
    if (view == this)
        return point;
    // The direct parent is reached without the way through the window, which saves building and
    // inverting the matrices of the whole chain. A null view means window coordinates, as in the
    // other conversions.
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

// The result is the upright box around the mapped corners. With a turned view on the way it is
// larger than the rectangle itself, so converting there and back can make a rectangle grow.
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
    // The search goes depth first, with this view before its subviews and lower siblings before
    // higher ones. When several views share a tag, the first one met in that order wins.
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

// childItems() comes in stacking order, so index 0 is the rearmost view and the last one is in
// front. The list is a copy, which lets callers restack or remove views while walking through it.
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
    // The walk starts at this view, so a view counts as its own descendant.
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

// Tells the old parent before the view leaves, while it is still among its subviews, and puts the
// view on top of the new siblings. The other hooks are left to the callers, so that
// insertSubview() can settle the order before they run.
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
    // Adding an ancestor of this view would close a loop in the tree, so it is refused without
    // effect. A view that is already here just comes to the front, and no hooks are called.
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

// The index counts the other subviews, without view itself. The view is put in front first because
// stackBefore() can only lower it. With A, B, C and A inserted at 1, the order becomes B, C, A;
// the others are B, C, and A goes below C, giving B, A, C. An index past the end leaves the view
// in front.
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
    // The sibling's index is taken from the list without view, since insertSubview() counts that
    // way. In A, B, C, moving A below C finds C at 1 and gives B, A, C; its old index 2 would
    // leave A in front.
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
    // Going upwards keeps the others in their order. Bringing A forward in A, B, C, D gives B, A,
    // C, D, then B, C, A, D, then B, C, D, A.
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
    // Each view brought forward lands above the one before it, so the tail ends up in the new
    // order and views below index1 are not touched. Exchanging 1 and 3 in A, B, C, D brings D, C
    // and B forward in turn, which leaves A, D, C, B.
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
    // Clearing the parent leaves the item in the scene as a top-level item, so it has to be
    // removed from there too. After that the caller owns the view. The hook comes last and finds
    // neither superview nor scene.
    setParentItem(nullptr);
    if (scene())
        scene()->removeItem(this);
    didMoveToSuperview();
}

void View::discard()
{
    removeFromSuperview();
    // Deletion waits for the event loop, so a view can be discarded from within one of its own
    // callbacks.
    deleteLater();
}

QVariant View::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Children matter to the grouping only at an alpha between 0 and 1. A view that already has a
    // group effect is checked as well, since losing a child may make the effect needless.
    if (!m_destroying && (change == ItemChildAddedChange || change == ItemChildRemovedChange)) {
        // Whether this view needs to be drawn as a group depends on children.
        if ((m_presentation.alpha < 1 && m_presentation.alpha > 0) || m_groupEffect)
            applyPresentationAlpha();
        forgetGroupPictures(this);
    }
    // These changes alter how this view appears in the picture of its parent, not its own picture.
    // After a change of parent, superview() is already the new one; the old parent hears of the
    // loss through ItemChildRemovedChange.
    if (!m_destroying && (change == ItemVisibleHasChanged || change == ItemZValueHasChanged ||
                          change == ItemParentHasChanged || change == ItemOpacityHasChanged))
        forgetGroupPictures(superview());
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
    // Hiding has no presentation value and takes effect at once, unlike alpha.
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
    redraw();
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
    forgetGroupPictures(this);
}

void View::updateBorderItem()
{
    // The border is an item of its own that exists only while the width is above 0, which is why
    // other code tests m_borderItem before using it. Going from 2 to 3 keeps the item and repaints
    // it.
    if (m_borderWidth > 0 && !m_borderItem)
        m_borderItem = new BorderItem(this);
    else if (m_borderWidth <= 0 && m_borderItem) {
        delete m_borderItem;
        m_borderItem = nullptr;
    }
    if (m_borderItem)
        m_borderItem->update();
    forgetGroupPictures(this);
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    m_clipsToBounds = clips;
    // Clipping and rasterizing share this one flag. Both setters combine the two settings, or
    // switching one off would cancel the other.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips || m_rasterized);
    redraw();
}

void View::setContents(const QImage& image, qreal scale)
{
    m_contents = image;
    // The caches go together with the image, so that drawing cannot reuse results from the former
    // one. The scale is in pixels per point: an image 200 pixels wide at scale 2 covers 100
    // points. A scale of 0 or less leaves the image's own ratio in place.
    m_contentsCache = {};
    m_turnedCache = {};
    m_layerCache = {};
    if (!m_contents.isNull() && scale > 0)
        m_contents.setDevicePixelRatio(scale);
    redraw();
}

void View::setGradient(const Gradient& gradient)
{
    m_gradient = gradient;
    redraw();
}

void View::setMaskImage(const QImage& image)
{
    m_maskImage = image;
    applyPresentationAlpha();
    redraw();
}

// Takes ownership of view. The former mask is deleted by reset(), so its back pointer is cleared
// beforehand; the new one first leaves its superview, because a mask is not kept as a subview.
// Passing nullptr removes the mask.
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
    redraw();
}

void View::setRasterized(bool rasterized)
{
    if (rasterized == m_rasterized)
        return;
    m_rasterized = rasterized;
    // The picture holds what lies within the bounds. Saying so to the scene
    // also keeps the areas it repaints for the subviews within them: it
    // otherwise widens each subview's area once for every group around it
    // (by the turn, as it maps a device rectangle back), so that a turned
    // caption would repaint far more than its own box.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, m_clipsToBounds || rasterized);
    applyPresentationAlpha();
    redraw();
}

void View::notifyMaskOwner()
{
    // A mask is not in the tree of the view it masks, so repaints do not reach that view by
    // themselves. The changed view may lie deep inside the mask, hence the walk upwards to the
    // first view that has an owner.
    for (View* v = this; v; v = v->superview()) {
        if (v->m_maskOwner) {
            v->m_maskOwner->redraw();
            return;
        }
    }
}

void View::redraw()
{
    update();
    forgetGroupPictures(this);
}


// --- Layout ---------------------------------------------------------------------------------

void View::boundsSizeChanged(const QSizeF& oldSize)
{
    // Subviews are fitted at once from the model sizes, while layoutSubviews() comes later and can
    // still override the result. autoresize() sets the subview's bounds, which carries the change
    // further down the tree.
    if (m_autoresizesSubviews) {
        for (View* sub : subviews()) {
            if (sub->m_autoresizingMask != AutoresizingNone)
                sub->autoresize(oldSize, m_bounds.size());
        }
    }
    setNeedsLayout();
}

namespace {

// Asks a view for the layout pass it scheduled.
class LayoutPassEvent : public QEvent
{
public:
    LayoutPassEvent() : QEvent(kind()) {}
    static QEvent::Type kind()
    {
        // Registered once and kept, because event() recognises the pass by comparing with this
        // same number.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
};

// Shares delta among the flexible parts of one axis in proportion to their
// lengths, or equally when they are all zero.
void shareChange(qreal delta, qreal& before, bool flexBefore, qreal& size, bool flexSize, qreal& after,
                 bool flexAfter)
{
    // With delta 30, a flexible margin of 10, a flexible size of 50 and a fixed margin, the total
    // is 60, so the margin gains 5 and the size 25. Two flexible parts of length 0 would gain 15
    // each. With nothing flexible the lengths stay as they are.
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
    // A shrinking superview can take away more than there is: a width of 20 as the only flexible
    // part, with 30 to lose, comes to -10 and is set to 0.
    width = std::max<qreal>(0, width);
    height = std::max<qreal>(0, height);
    setCenter(QPointF(left + width / 2, top + height / 2));
    setBounds(QRectF(m_bounds.topLeft(), QSizeF(width, height)));
}

void View::setNeedsLayout()
{
    // The two flags differ: one says that layout is due, the other that an event is in the queue.
    // A direct layoutIfNeeded() clears only the first. Several requests before the event arrives
    // thus share one event.
    m_needsLayout = true;
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    // Posted ahead of the window's repaint, which comes with a lower priority,
    // so that the paint finds the views laid out.
    QCoreApplication::postEvent(this, new LayoutPassEvent, Qt::HighEventPriority);
}

bool View::event(QEvent* event)
{
    if (event->type() != LayoutPassEvent::kind())
        return QGraphicsObject::event(event);
    // Cleared before the layout, so that a request made during it can post a new event.
    m_layoutScheduled = false;
    // Lay out from the top so that a parent's layout comes first.
    View* top = this;
    for (View* v = superview(); v; v = v->superview()) {
        if (v->m_needsLayout)
            top = v;
    }
    // Starts at the highest ancestor with layout due and works down to this view as well. Events
    // still queued for views below then find nothing left to do.
    top->layoutIfNeeded();
    return true;
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before the call, so that a request made inside layoutSubviews() is kept for a
        // later pass. The subviews are listed only afterwards, which includes those just added,
        // and they are visited even when this view itself was up to date.
        m_needsLayout = false;
        layoutSubviews();
    }
    for (View* sub : subviews())
        sub->layoutIfNeeded();
}

// The default answers with the present size, so sizeToFit() changes nothing unless a subclass
// overrides this.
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
    // Model values decide here, so a view set to fade out stops taking touches at once, not when
    // it has vanished. A point outside this view never reaches its subviews, even where they stick
    // out. Otherwise the frontmost subview that accepts the point wins, and the view itself is the
    // fallback.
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

// Two views side by side never both claim their common edge: with one from 0 to 50 and the next
// from 50 to 100, x = 50 belongs to the second.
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
    // A recognizer serves one view at a time, so it is taken from its former view first. Becoming
    // its QObject parent makes this view its owner, and the two are deleted together.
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
    // Nothing owns the recognizer from here on; the caller has to delete it or add it to another
    // view.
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
