#pragma once
// A rectangular overlay on the photo preview that the user moves, turns,
// resizes, selects, deletes and asks to edit by touch. Its content (drawn by a
// subclass) lies in cropRect, the bounds inset by 52 points on every side; the
// margin holds the frame line and eight handles, drawn only while the overlay
// is selected ("active").
//
// Placement: the untransformed frame keeps its centre. Moving and turning
// change only the transform (applied about the centre); resizing changes the
// bounds symmetrically about the centre. rotate() keeps the accumulated angle
// apart from the matrix, for the export compositor.
//
// All geometry is in the overlay's own coordinates (bounds origin top-left, y
// down), which is also where touch locations are measured.
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/View.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class MakeupView;

// The owner of overlays. Both operations are optional (they do nothing unless
// overridden).
class MakeupViewDelegate
{
public:
    virtual ~MakeupViewDelegate() = default;
    // item has just been selected, or nullptr: clear the selection. The owner
    // deactivates the overlay selected before.
    virtual void setActiveItem(MakeupView* item) { Q_UNUSED(item); }
    // The user asked to edit item's content.
    virtual void editClicked(MakeupView* item) { Q_UNUSED(item); }
};

class MakeupView : public kit::View, public kit::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // What a point is on (values of touchPosition()).
    enum TouchCode : int {
        kDeleteHandle = 0,      // top-left: removes the overlay
        kTopHandle = 1,         // edge handles turn it
        kEditHandle = 2,        // top-right: asks the delegate to edit
        kBottomLeftHandle = 3,  // corner handles resize it
        kBottomHandle = 4,
        kBottomRightHandle = 5,
        kLeftHandle = 6,
        kRightHandle = 7,
        kContent = 8,           // inside cropRect: moves, selects
        kNothing = 9,
    };

    static constexpr qreal kMargin = 52;       // between the bounds and cropRect
    static constexpr qreal kHitSquare = 32;    // side of a handle's hit square
    static constexpr qreal kMinimumSide = 10;  // smallest cropRect width and height

    explicit MakeupView(const QRectF& frame);
    ~MakeupView() override;

    // --- Fields -----------------------------------------------------------------
    QRectF cropRect() const { return m_cropRect; }
    qreal rotate() const { return m_rotate; }
    void setRotate(qreal radians) { m_rotate = radians; }
    QPointF pressedPoint() const { return m_pressedPoint; }
    QPointF anchorPoint() const { return m_anchorPoint; }
    int touchPosition() const { return m_touchPosition; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QImage editImage() const { return m_editImage; }
    // Stores the icon of the edit handle and installs the pinch, rotation, pan
    // and tap recognisers; called once per overlay.
    void setEditImage(const QImage& image);
    bool tapped() const { return m_tapped; }
    MakeupViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MakeupViewDelegate* delegate) { m_delegate = delegate; }

    // Handle circles, made once at creation at the screen's scale: the plain
    // name is the pressed look, the name ending in S the normal one.
    QImage bluePoint() const { return m_bluePoint; }
    QImage bluePointS() const { return m_bluePointS; }
    QImage greenPoint() const { return m_greenPoint; }
    QImage greenPointS() const { return m_greenPointS; }
    QImage redPoint() const { return m_redPoint; }
    QImage redPointS() const { return m_redPointS; }

    // --- Operations -------------------------------------------------------------
    // Sets cropRect to the bounds inset by 52 on every side and returns it.
    QRectF getDefaultRect();
    // cropRect from the bounds, rotate 0, touchPosition 9, anchorPoint the
    // frame's centre.
    void setDefaultState();
    // Called after every size change; nothing here.
    virtual void resizeSubView();
    // The content rendered for export; a null image here.
    virtual QImage getResult();
    // Grows cropRect by delta (never below 10 × 10) and the bounds with it,
    // about the centre.
    void changeSize(const QSizeF& delta);
    // What p (overlay coordinates) is on; the code is not stored.
    int setTouchPosition(const QPointF& p) const;

    // The square a handle code is hit in and the centre its circle is drawn at
    // (empty / (0, 0) for codes 8 and 9).
    QRectF hitSquare(int code) const;
    QPointF drawnCenter(int code) const;

    // The recognisers installed by setEditImage (nullptr before).
    kit::PinchGestureRecognizer* pinchRecognizer() const { return m_pinch; }
    kit::RotationGestureRecognizer* rotationRecognizer() const { return m_rotation; }
    kit::PanGestureRecognizer* panRecognizer() const { return m_pan; }
    kit::TapGestureRecognizer* tapRecognizer() const { return m_tap; }

    // --- View -------------------------------------------------------------------
    void draw(QPainter* painter, const QRectF& bounds) override;
    // The frame and the handles lie within the margin, inside the bounds.
    bool drawsInsideBounds() const override { return true; }
    // This overlay while the point is on a handle of an active overlay or on
    // the content; nullptr otherwise, so the touch reaches what lies below.
    // Subviews never receive touches.
    kit::View* hitTest(const QPointF& point) override;
    void touchesBegan(const kit::TouchSet& touches) override;
    void touchesMoved(const kit::TouchSet& touches) override;
    void touchesEnded(const kit::TouchSet& touches) override;
    void touchesCancelled(const kit::TouchSet& touches) override;
    // The content moves and turns with the overlay as one piece, so each
    // subview is rasterised: drawn once in its own pixel grid and laid down
    // through the overlay's turn with one resampling, instead of each of its
    // layers being resampled at every new angle.
    void didAddSubview(kit::View* subview) override;

    // --- Gesture delegate ---------------------------------------------------------
    // False for the pan recogniser while a handle of an active overlay is
    // touched, so handle drags reach the touch callbacks.
    bool shouldBegin(kit::GestureRecognizer* recognizer) override;
    bool shouldRecognizeSimultaneously(kit::GestureRecognizer* recognizer, kit::GestureRecognizer* other) override;

    // A transparent circle image of 2r × 2r points at the screen's scale:
    // a 1-point white rim under a fill of color.
    static QImage drawPointImage(const QColor& color, qreal radius);

protected:
    void cachePointImage();
    void drawCropShape(QPainter* painter);
    void drawPoints(QPainter* painter);

private:
    void handlePinch(kit::GestureRecognizer* recognizer);
    void handleRotation(kit::GestureRecognizer* recognizer);
    void handlePan(kit::GestureRecognizer* recognizer);
    void handleTap(kit::GestureRecognizer* recognizer);
    void wheelGestureEnded(kit::GestureRecognizer* recognizer);
    void removeOverlay();
    void selectAndRaise();
    bool ignoresTouches() const { return !m_active && !m_editImage.isNull(); }
    // Radius a handle code is drawn with now.
    qreal drawnRadius(int code) const;

    QRectF m_cropRect;
    qreal m_rotate = 0;
    QPointF m_pressedPoint{-100, -100};
    QPointF m_anchorPoint;
    int m_touchPosition = kNothing;
    QImage m_bluePoint, m_bluePointS, m_greenPoint, m_greenPointS, m_redPoint, m_redPointS;
    bool m_active = true;
    QImage m_editImage;
    bool m_tapped = false;
    // How far the touch callbacks have moved the overlay in this touch sequence.
    QPointF m_touchDrag;
    MakeupViewDelegate* m_delegate = nullptr;

    kit::PinchGestureRecognizer* m_pinch = nullptr;
    kit::RotationGestureRecognizer* m_rotation = nullptr;
    kit::PanGestureRecognizer* m_pan = nullptr;
    kit::TapGestureRecognizer* m_tap = nullptr;
};
