// Drawing a view: its layer (background, contents, gradient, then draw()),
// rounded corners and the border, the caches that keep those cheap to draw
// again, and the occlusion rule by which a view leaves its background out
// under opaque subviews.
#include "platform/kit/View.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

namespace {
// Larger turned pictures are drawn directly rather than kept.
constexpr qint64 kMaxTurnedCachePixels = 4096 * 4096;
} // namespace

QGradientStops Gradient::stops() const
{
    QGradientStops result;
    const qsizetype n = colors.size();
    const bool useLocations = locations.size() == n;
    // The smallest step that still separates two stops in Qt's gradient tables.
    constexpr qreal kHair = 1e-6;
    for (qsizetype i = 0; i < n; ++i) {
        qreal at = useLocations ? locations.at(i) : (n == 1 ? 0.0 : qreal(i) / qreal(n - 1));
        at = std::clamp(at, 0.0, 1.0);
        if (!result.isEmpty() && at <= result.last().first) {
            at = result.last().first + kHair;
            if (at > 1.0) { // both at the end: the earlier one steps back instead
                result.last().first = 1.0 - kHair;
                at = 1.0;
            }
        }
        result.append({at, colors.at(i)});
    }
    if (n == 1)
        result.append({1.0, colors.first()});
    return result;
}

bool Gradient::operator==(const Gradient& other) const
{
    return colors == other.colors && locations == other.locations && startPoint == other.startPoint &&
           endPoint == other.endPoint;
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
    // when the view clips. A turned clip costs about as much as filling the
    // view, so a view whose draw() is the default one, which draws nothing
    // (it says so the first time it runs), or keeps inside by itself, is not
    // clipped for it.
    if (m_drawsNothing || drawsInsideBounds()) {
        draw(painter, bounds);
    } else {
        if (rounded && m_clipsToBounds)
            painter->setClipPath(roundedPath(bounds), Qt::IntersectClip);
        else
            painter->setClipRect(bounds, Qt::IntersectClip);
        draw(painter, bounds);
    }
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
        g.setStops(m_gradient.stops());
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
        // it. The picture is always made with the bounds' top-left on a whole
        // device pixel and laid down with it on the nearest one (at most half
        // a device pixel off), so a move reuses it and what is drawn does not
        // depend on where the view was before.
        const QPointF corner = device.map(bounds.topLeft());
        const QPointF snapped(std::round(corner.x()), std::round(corner.y()));
        const QTransform placed = device * QTransform::fromTranslate(snapped.x() - corner.x(), snapped.y() - corner.y());
        const QRect pixels = placed.mapRect(bounds).toAlignedRect();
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
                m_turnedCache.origin = snapped - QPointF(pixels.topLeft()); // whole pixels
                QImage copy(pixels.size(), QImage::Format_ARGB32_Premultiplied);
                copy.fill(Qt::transparent);
                QPainter cp(&copy);
                cp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                cp.setTransform(placed * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
                if (clipsRounded)
                    cp.setClipPath(roundedPath(bounds));
                cp.drawImage(bounds, m_contents);
                cp.end();
                m_turnedCache.image = copy;
            }
            const QPointF at = snapped - m_turnedCache.origin;
            const qreal dpr = painter->device()->devicePixelRatioF();
            QImage image = m_turnedCache.image;
            image.setDevicePixelRatio(dpr);
            painter->save();
            painter->setWorldTransform(QTransform());
            painter->drawImage(at / dpr, image);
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
    m_drawsNothing = true;
}

void View::setNeedsDisplay()
{
    redraw();
    notifyMaskOwner();
    displayNeeded();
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

} // namespace kit
