/*
 * Draws a push button whose pictures, title and title colour depend on the control state, and lays
 * them out in a row. The setters store a value for a state and ask for a redraw; draw then
 * resolves the values for the current state, so no resolved look is cached. imageRect, titleRect
 * and draw share layoutContent, which keeps reported and painted positions the same. Touch
 * handling comes from Control, whose stateDidChange also drives the glow, a separate subview made
 * when it is first needed.
 */
#include "platform/kit/controls/Button.h"

#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Pictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace kit {

namespace {

// The glow shown over a touched button: a white spot fading out.
class GlowView : public View
{
public:
    explicit GlowView(const QRectF& frame) : View(frame)
    {
        // The glow lies on top of the button, so it must not take the touches meant for it.
        setUserInteractionEnabled(false);
        // The spot fades to full transparency, so what lies under it still has to be painted.
        setOpaque(false);
    }
    void draw(QPainter* painter, const QRectF& rect) override
    {
        QRadialGradient g(rect.center(), rect.width() / 2);
        g.setColorAt(0.0, QColor(255, 255, 255, 230));
        g.setColorAt(0.35, QColor(255, 255, 255, 150));
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(g);
        painter->drawEllipse(rect);
    }
};

constexpr qreal kGlowDiameter = 48.0;

// These tests tell StateValues which values count as set. A title is judged by isNull, not
// isEmpty, so an empty but non-null string is a value of its own.
bool imagePresent(const QImage& i) { return !i.isNull(); }
bool stringPresent(const QString& s) { return !s.isNull(); }
bool colorPresent(const QColor& c) { return c.isValid(); }

QSizeF pointSize(const QImage& image)
{
    // Pixels become points here: a 96 × 96 image with a device pixel ratio of 2 measures 48 × 48.
    return image.isNull() ? QSizeF(0, 0) : QSizeF(image.size()) / image.devicePixelRatio();
}

// A darker or paler copy for the touched and disabled looks.
QImage tinted(const QImage& image, const QColor& tint)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceAtop keeps the picture's own alpha, so the tint colours its shape and leaves
    // transparent areas clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in points on an image with a pixel ratio, hence the point size. A tint
    // alpha of 85 covers a third (85 / 255).
    p.fillRect(QRectF(QPointF(0, 0), pointSize(out)), tint);
    return out;
}

} // namespace

Button::Button(const QRectF& frame)
    : Control(frame), m_images(&imagePresent), m_backgrounds(&imagePresent), m_titles(&stringPresent),
      m_titleColors(&colorPresent)
{
    // A pixel size is measured in the painter's units, here points, and so does not vary with the
    // monitor's DPI.
    m_titleFont.setPixelSize(15);
    m_titleColors.set(StateNormal, Qt::white);
}

Button::~Button() = default;

void Button::setImage(const QImage& image, ControlStates state)
{
    m_images.set(state, image);
    setNeedsDisplay();
}

void Button::setBackgroundImage(const QImage& image, ControlStates state)
{
    m_backgrounds.set(state, image);
    setNeedsDisplay();
}

void Button::setTitle(const QString& title, ControlStates state)
{
    m_titles.set(state, title);
    setNeedsDisplay();
}

void Button::setTitleColor(const QColor& color, ControlStates state)
{
    m_titleColors.set(state, color);
    setNeedsDisplay();
}

QImage Button::currentImage() const
{
    return m_images.resolve(state());
}

QImage Button::currentBackgroundImage() const
{
    return m_backgrounds.resolve(state());
}

QString Button::currentTitle() const
{
    return m_titles.resolve(state());
}

QColor Button::currentTitleColor() const
{
    return m_titleColors.resolve(state());
}

void Button::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    setNeedsDisplay();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleInsets = insets;
    setNeedsDisplay();
}

void Button::setShowsTouchWhenHighlighted(bool on)
{
    // The glow is a view of its own, so it is updated directly; switching this on during a touch
    // shows it at once.
    m_showsTouch = on;
    updateGlow();
}

QSizeF Button::imageSize() const
{
    return pointSize(currentImage());
}

QSizeF Button::titleSize() const
{
    const QString title = currentTitle();
    if (title.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(m_titleFont);
    // Rounded up to whole points so that the title's rectangle is not narrower than its text.
    return QSizeF(std::ceil(metrics.horizontalAdvance(title)), std::ceil(metrics.height()));
}

void Button::layoutContent(QRectF* imageRect, QRectF* titleRect) const
{
    const QRectF content = m_contentInsets.inset(bounds());
    QSizeF image = imageSize();
    QSizeF title = titleSize();
    // An image larger than the content area shrinks to fit, keeping its shape.
    if (!image.isEmpty() && (image.width() > content.width() || image.height() > content.height())) {
        // The tighter side decides: a 200 × 50 image in a 100 × 40 area gets min(0.5, 0.8) = 0.5
        // and becomes 100 × 25. The factor is held at zero or above in case the insets leave a
        // negative area.
        const qreal k = std::min(content.width() / image.width(), content.height() / image.height());
        image = image * std::max<qreal>(0, k);
    }
    // The image has first claim on the width and the title takes what is left, down to nothing.
    title.setWidth(std::min(title.width(), std::max<qreal>(0, content.width() - image.width())));
    const qreal total = image.width() + title.width();
    // Image and title are centred as one row: in a content area 100 wide starting at 0, a 20 wide
    // image and a 60 wide title start at 10 and 30.
    qreal x = content.left() + (content.width() - total) / 2;
    *imageRect = QRectF(QPointF(x, content.top() + (content.height() - image.height()) / 2), image);
    x += image.width();
    *titleRect = QRectF(QPointF(x, content.top() + (content.height() - title.height()) / 2), title);
    *imageRect = m_imageInsets.inset(*imageRect);
    *titleRect = m_titleInsets.inset(*titleRect);
}

QRectF Button::imageRect() const
{
    QRectF image;
    QRectF title;
    layoutContent(&image, &title);
    return image;
}

bool Button::shouldLetGestureBegin(GestureRecognizer* recognizer) const
{
    const auto* tap = qobject_cast<const TapGestureRecognizer*>(recognizer);
    // Refuses just the one-tap, one-finger recogniser; double taps, two-finger taps and other
    // kinds of gesture may still begin.
    return !(tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1);
}

QRectF Button::titleRect() const
{
    QRectF image;
    QRectF title;
    layoutContent(&image, &title);
    return title;
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    const QSizeF image = imageSize();
    const QSizeF title = titleSize();
    const QSizeF background = pointSize(currentBackgroundImage());
    QSizeF s(image.width() + title.width(), std::max(image.height(), title.height()));
    s += QSizeF(m_contentInsets.left + m_contentInsets.right, m_contentInsets.top + m_contentInsets.bottom);
    // The background sets a minimum for each side separately: contents of 100 × 30 over an 80 × 44
    // background give 100 × 44.
    return s.expandedTo(background);
}

void Button::draw(QPainter* painter, const QRectF& rect)
{
    const QImage background = pictureForScreen(currentBackgroundImage());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!background.isNull())
        painter->drawImage(rect, background);

    QRectF imageArea;
    QRectF titleArea;
    layoutContent(&imageArea, &titleArea);

    QImage image = pictureForScreen(currentImage());
    if (!image.isNull() && !imageArea.isEmpty()) {
        const ControlStates s = state();
        // Darkens only when neither the exact state nor the highlighted one has its own image. A
        // selected button with just a selected image is therefore still darkened under the finger.
        if ((s & StateHighlighted) && m_adjustsWhenHighlighted && !m_images.has(s) && !m_images.has(StateHighlighted))
            image = tinted(image, QColor(0, 0, 0, 85));
        else if ((s & StateDisabled) && m_adjustsWhenDisabled && !m_images.has(StateDisabled))
            image = tinted(image, QColor(255, 255, 255, 110));
        painter->drawImage(imageArea, image);
    }

    const QString title = currentTitle();
    if (!title.isEmpty() && !titleArea.isEmpty()) {
        painter->setFont(m_titleFont);
        painter->setPen(currentTitleColor());
        const QFontMetricsF metrics(m_titleFont);
        // The half point of slack keeps a title that just fits from being elided over a rounding
        // difference.
        const QString shown = metrics.elidedText(title, Qt::ElideRight, titleArea.width() + 0.5);
        painter->drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
}

void Button::stateDidChange()
{
    Control::stateDidChange();
    updateGlow();
}

void Button::updateGlow()
{
    // Hidden rather than deleted after a touch, so the same view serves the next one.
    const bool show = m_showsTouch && isHighlighted();
    if (!show) {
        if (m_glow)
            m_glow->setHidden(true);
        return;
    }
    const QRectF b = bounds();
    // Centred on the button and free to overhang it: bounds of 100 × 40 put the 48 point spot at
    // (26, -4).
    const QRectF frame(b.center() - QPointF(kGlowDiameter / 2, kGlowDiameter / 2), QSizeF(kGlowDiameter, kGlowDiameter));
    if (!m_glow) {
        m_glow = new GlowView(frame);
        addSubview(m_glow);
    }
    // Placed anew each time because the bounds may have changed since the last touch, and raised
    // below because subviews may have been added over it.
    m_glow->setFrame(frame);
    m_glow->setHidden(false);
    bringSubviewToFront(m_glow);
}

} // namespace kit
