#pragma once
// The view of the toolkit layer: a rectangle in points with the geometry model
// of a phone toolkit (centre, bounds and a transform about the centre; the frame
// is derived), drawn by Qt's Graphics View.
//
// Model and presentation: setters change the model at once (reading a value
// right after setting it returns the new value, also inside an animation
// block); the presentation, which is what is drawn, follows the model directly
// or through an animation (see Animation.h). Hit testing and coordinate
// conversion use the model.
//
// Ownership: a superview owns its subviews (they are child items and are
// deleted with it). removeFromSuperview() detaches a view and hands it to the
// caller, who deletes it, keeps it or adds it elsewhere; discard() detaches it
// and deletes it when control returns to the event loop, which is safe to call
// from the view's own touch or gesture handlers.
#include <QColor>
#include <QGradient>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <memory>

class QPainter;

namespace kit {

class GestureRecognizer;
class TouchSet;
class WindowHost;
class GroupEffect;
class BorderItem;
struct ViewRenderer;

namespace detail {
enum class AnimatedProperty : int;
struct ViewAccess;
} // namespace detail

// What a view may stretch when its superview's bounds change size. Where more
// than one part of an axis is flexible, the change is shared among them in
// proportion to their current lengths (equally when they are all zero).
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};
using AutoresizingMask = unsigned;

// A linear gradient that fills a view's bounds. colors are laid at locations
// (0..1; spread evenly when locations is empty or of another length), along the
// line from startPoint to endPoint in unit coordinates of the bounds ((0, 0)
// top-left, (1, 1) bottom-right). The default direction is top to bottom.
struct Gradient
{
    QList<QColor> colors;
    QList<qreal> locations;
    QPointF startPoint{0.5, 0.0};
    QPointF endPoint{0.5, 1.0};

    bool isEmpty() const { return colors.isEmpty(); }
    // The stops as Qt's gradients take them. Two stops at the same location make
    // a hard edge between their colours (Qt would keep only the later one, so it
    // is moved a hair further on); a single colour fills the whole length.
    QGradientStops stops() const;
    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }
};

// The values that are drawn; they differ from the model while an animation runs.
struct Presentation
{
    QPointF center;
    QRectF bounds;
    QTransform transform;
    qreal alpha = 1.0;
    QColor backgroundColor;
};

class View : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit View(const QRectF& frame = QRectF());
    ~View() override;

    // The view behind a graphics item, or nullptr when the item is not a View.
    static View* fromItem(QGraphicsItem* item);
    static const View* fromItem(const QGraphicsItem* item);

    // --- Geometry (points; the model) ---------------------------------------
    QPointF center() const { return m_center; }
    void setCenter(const QPointF& center);
    // Origin: the top-left of the view's own coordinate system; size: its extent.
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    // Affine transform applied about the centre. Hides QGraphicsItem's own
    // transform, which this class manages.
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform& transform);
    // The smallest rectangle in the superview holding the transformed bounds.
    // Setting it sets the centre to the rectangle's centre and the bounds' size
    // to its size; with a non-identity transform the result is well defined
    // but rarely what is meant (set the transform to identity first).
    QRectF frame() const;
    void setFrame(const QRectF& frame);

    // What is drawn now (equal to the model unless an animation runs).
    Presentation presentation() const { return m_presentation; }

    // --- Coordinates ----------------------------------------------------------
    // nullptr stands for the window: the coordinates of the topmost ancestor.
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QPointF convertPointFromView(const QPointF& point, const View* view) const;
    // The bounding rectangle of the converted corners.
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;
    // Maps this view's coordinates into its superview's (model values).
    QTransform localToSuperview() const;
    // Maps this view's coordinates into the window's (model values).
    QTransform localToWindow() const;

    // --- Tags -------------------------------------------------------------------
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view when it has the tag, else the first match in a depth-first walk
    // of the subviews in stacking order (bottom first); nullptr when none.
    View* viewWithTag(int tag);
    const View* viewWithTag(int tag) const;

    // --- Hierarchy (subview order is the stacking order, last on top) ----------
    View* superview() const;
    QList<View*> subviews() const;
    // The topmost ancestor (this view when it has no superview).
    View* rootView();
    bool isDescendantOf(const View* view) const; // true for the view itself
    // Adds view on top of the subviews; a view with another superview moves here.
    void addSubview(View* view);
    // index counts subviews from the bottom; out-of-range indexes clamp.
    void insertSubview(View* view, int index);
    void insertSubviewBelow(View* view, View* sibling);
    void insertSubviewAbove(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void exchangeSubviews(int index1, int index2);
    void removeFromSuperview();
    void discard();
    // The window host this view is shown in, if any.
    WindowHost* host() const;

    // --- Visibility and interaction ----------------------------------------------
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // Off (the default): the view receives only the first touch of a sequence;
    // its gesture recognisers still see all touches.
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    // A hint only: nothing is drawn differently.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

    // --- Appearance -----------------------------------------------------------
    // An invalid or transparent colour is clear (the default).
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // The border is drawn inside the bounds, above the view's content and its
    // subviews.
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_borderColor; } // default opaque black
    void setBorderColor(const QColor& color);
    // Clips the subviews (and the contents) to the bounds, rounded by the corner
    // radius.
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    // Layer contents: an image drawn to fill the bounds, above the background.
    // scale is the image's pixels per point; 0 keeps the image's own
    // devicePixelRatio. A null image clears the contents.
    QImage contents() const { return m_contents; }
    void setContents(const QImage& image, qreal scale = 0);

    // A gradient filling the bounds, above the contents. An empty gradient
    // clears it.
    const Gradient& gradient() const { return m_gradient; }
    void setGradient(const Gradient& gradient);

    // Masks: the view and its subviews show only where the mask is opaque
    // (partially where it is partially transparent). A mask image fills the
    // bounds. A mask view is laid out in this view's coordinates, is not a
    // subview, and is owned by this view (the previous one is deleted).
    QImage maskImage() const { return m_maskImage; }
    void setMaskImage(const QImage& image);
    View* maskView() const { return m_maskView.get(); }
    void setMaskView(View* view);

    // Rasterised: on screen, the view and its subviews are drawn as one
    // picture of its bounds (subviews are clipped to them), made once in the
    // view's own pixel grid and kept while only its place, its turn or its
    // superviews change; a turned view is then laid down with one resampling
    // of that picture, however many layers it holds. Anything drawn inside it
    // changing makes the picture again. Offscreen rendering (renderToImage)
    // draws the view directly. Off by default.
    bool isRasterized() const { return m_rasterized; }
    void setRasterized(bool rasterized);

    // --- Layout ------------------------------------------------------------------
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    // On (the default): subviews follow their autoresizing masks when this view's
    // bounds change size.
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    // Called in a layout pass after setNeedsLayout (a size change asks for one).
    // Layout passes run when control returns to the event loop, before drawing,
    // or at once through layoutIfNeeded().
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    // Runs pending layout passes of this view and its subviews, top down.
    void layoutIfNeeded();
    // The size the view would like within size; the default is its current size.
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    // Resizes the bounds to sizeThatFits(current size), keeping the centre.
    void sizeToFit();

    // --- Drawing -----------------------------------------------------------------
    // Custom drawing in the view's own coordinates, after the background,
    // contents and gradient and before the subviews. The default draws nothing
    // (an override does not call it: once it has run, the view is taken to
    // have no custom drawing and draw() is no longer clipped to the bounds).
    virtual void draw(QPainter* painter, const QRectF& bounds);
    // True when draw() keeps inside the bounds by itself (and inside the
    // rounded corners when the view clips to them), so that it is drawn
    // without a clip: a turned clip costs about as much as filling the view.
    // Overrides must be sure. The default is false.
    virtual bool drawsInsideBounds() const { return false; }
    // True when the view's own drawing (background, contents, gradient and
    // draw()) leaves every device pixel that lies wholly inside its bounds
    // opaque, whatever was beneath, whenever it is drawn without turning. Its
    // superview then leaves its own background out under it (see
    // paintLayer()).
    // Overrides must be sure: a pixel left uncovered would show what was
    // there before. The default is false; an opaque background colour counts
    // without it.
    virtual bool paintsOpaqueBounds() const { return false; }
    // Asks for the view to be drawn again.
    void setNeedsDisplay();

    // --- Touches -----------------------------------------------------------------
    // The deepest view that takes a touch at point (in this view's coordinates):
    // nullptr when this view is hidden, has alpha below 0.01, has interaction off
    // or pointInside() declines; else the first subview (top first) that answers,
    // else this view.
    virtual View* hitTest(const QPointF& point);
    // Whether point (in this view's coordinates) is inside the bounds.
    virtual bool pointInside(const QPointF& point) const;
    // Touch callbacks; the default implementations do nothing.
    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);
    // True for views that take Qt's own mouse events while pressed on them (for
    // example an editable text item); the default is false.
    virtual bool acceptsNativeMouseEvents() const { return false; }
    // The mouse wheel or a touchpad asking to scroll by delta, in points: x
    // from the horizontal wheel, y from the vertical one, positive towards the
    // right and bottom end of the content. The window offers it to the view
    // under the pointer and then to its superviews; when none answers true,
    // the wheel pinches instead. The default declines.
    virtual bool wheelScroll(const QPointF& delta)
    {
        Q_UNUSED(delta);
        return false;
    }

    // Asked of the view that receives a touch sequence before a recogniser of
    // one of its ancestors begins or is recognised; false makes it fail. A
    // control answers false for a one-finger single tap, so that its own
    // action wins over a tap recogniser on a view behind it. Default: true.
    virtual bool shouldLetGestureBegin(GestureRecognizer* recognizer) const;

    // Gesture recognisers see the touches of this view and its subviews before
    // the views do. The view takes ownership.
    void addGestureRecognizer(GestureRecognizer* recognizer);
    // Detaches the recognizer (ownership goes to the caller).
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    QList<GestureRecognizer*> gestureRecognizers() const;

    // --- Hierarchy notifications ----------------------------------------------
    virtual void didAddSubview(View* subview) { Q_UNUSED(subview); }
    virtual void willRemoveSubview(View* subview) { Q_UNUSED(subview); }
    virtual void didMoveToSuperview() {}

    // --- QGraphicsItem --------------------------------------------------------------
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The device pixels this view is sure to leave opaque when it is drawn
    // through superviewDevice (its superview's device transform, or the
    // window's for the root view), with the presentation or the model values;
    // empty when it may let any show.
    QRect coveredDevicePixels(const QTransform& superviewDevice, bool presentation) const;

    // Draws this view's own layer (background, contents, gradient, draw()) with
    // the given state, the whole background included. When the window or
    // renderToImage draws a view, its subviews follow at once, and its plain
    // (unrounded) background fill leaves out the device pixels that lie wholly
    // under a subview drawn unturned, shown at full alpha, without rounded
    // corners or a mask, and with an opaque background colour or
    // paintsOpaqueBounds().
    void paintLayer(QPainter* painter, const QRectF& bounds, const QColor& background);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool event(QEvent* event) override;
    // Called by setNeedsDisplay(). A view that prepares what it shows ahead of
    // the window's paint (images it hands to its subviews, say) asks for a
    // layout pass here and prepares it in layoutSubviews(), which runs before
    // the paint: views changed inside draw() would ask for a second paint.
    // The default does nothing.
    virtual void displayNeeded() {}

private:
    friend struct detail::ViewAccess;
    friend struct ViewRenderer;
    friend class GroupEffect;
    friend class BorderItem;

    void modelChanged(detail::AnimatedProperty property, const QVariant& from, const QVariant& to);
    void setPresentationValue(detail::AnimatedProperty property, const QVariant& value);
    void applyPresentationGeometry();
    void applyPresentationAlpha();
    void updateBorderItem();
    void boundsSizeChanged(const QSizeF& oldSize);
    void autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize);
    void moveAbove(View* view, View* sibling);
    void attach(View* view);
    bool hasMask() const { return !m_maskImage.isNull() || m_maskView != nullptr; }
    void paintMask(QPainter* painter, bool presentation);
    void paintBorder(QPainter* painter, const QRectF& bounds) const;
    void paintContents(QPainter* painter, const QRectF& bounds);
    // Which values the subviews drawn right after a layer are drawn with: the
    // model (offscreen rendering) or the presentation (the window); None when
    // no subviews follow, so the whole background is filled.
    enum class SubviewsDrawn { None, Model, Presentation };
    void paintLayer(QPainter* painter, const QRectF& bounds, const QColor& background, SubviewsDrawn subviews);
    bool paintCachedLayer(QPainter* painter, const QRectF& bounds, const QColor& background);
    void paintLayerDirect(QPainter* painter, const QRectF& bounds, const QColor& background,
                          SubviewsDrawn subviews);
    void fillBackground(QPainter* painter, const QRectF& bounds, const QColor& background, SubviewsDrawn subviews);
    QPainterPath roundedPath(const QRectF& bounds) const;
    void notifyMaskOwner();
    // update(), and the pictures of the groups this view is drawn in are
    // made again.
    void redraw();
    // Drops the composed pictures of from's group and of the groups around it.
    static void forgetGroupPictures(View* from);
    static QTransform geometryTransform(const QPointF& center, const QRectF& bounds,
                                        const QTransform& transform);

    QPointF m_center;
    QRectF m_bounds;
    QTransform m_transform;
    qreal m_alpha = 1.0;
    Presentation m_presentation;

    int m_tag = 0;
    bool m_hidden = false;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_opaque = true;
    bool m_clipsToBounds = false;
    bool m_autoresizesSubviews = true;
    bool m_needsLayout = false;
    bool m_layoutScheduled = false;
    AutoresizingMask m_autoresizingMask = AutoresizingNone;

    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    QImage m_contents;
    struct ContentsCache
    {
        qint64 key = 0;
        qreal radius = 0;
        QImage image;
    } m_contentsCache; // the contents at the device pixel size it was last drawn at
    struct TurnedCache
    {
        qint64 key = 0;
        std::array<qreal, 6> geometry{};
        QPointF origin; // from the image's top-left to the bounds' top-left, in whole pixels
        bool rounded = false;
        qreal radius = 0;
        QImage image;
    } m_turnedCache; // the contents resampled for a turned device transform
    struct LayerCache
    {
        QColor background;
        Gradient gradient;
        qint64 contentsKey = 0;
        qreal radius = 0;
        bool clips = false;
        QRectF bounds;
        QImage image;
    } m_layerCache; // a rounded layer at the device pixel size it was last drawn at
    Gradient m_gradient;
    QImage m_maskImage;
    std::unique_ptr<View> m_maskView;
    View* m_maskOwner = nullptr;

    bool m_destroying = false;
    bool m_drawsNothing = false; // draw() is the default one
    bool m_rasterized = false;

    QGraphicsItem* m_borderItem = nullptr;
    GroupEffect* m_groupEffect = nullptr;
    QList<QPointer<GestureRecognizer>> m_recognizers;
};

// Renders view (its own layer, subviews, alpha, clipping and masks, with the
// model values) into a transparent image of its bounds' size times scale, with
// devicePixelRatio scale. The view's own position and transform are not applied.
QImage renderToImage(View* view, qreal scale);

} // namespace kit
